// The scoring dialog headless: its rows by class, the verdicts and the score
// of the worked example, what the next opening shows, and closing while its
// threads run.
#include "ArrivalCount.h"
#include "FrameWrites.h"
#include "LogLineQueue.h"
#include "MessageBox.h"
#include "Messages.h"
#include "PumpUntil.h"
#include "SerialWorker.h"
#include "SetScore.h"
#include "TreeListCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

constexpr wchar_t kRule[] = L"100*5*3*10|80*4*2*10|60*3*1*5|";

// The rule list is never opened here: its writes go nowhere.
FrameWrites& RuleWrites()
{
    static SerialWorker worker;
    static LogLineQueue log;
    static FrameWrites writes(worker, 0, log);
    return writes;
}

KeywordRow Keyword(int wordid, int wordtype, const char* name, const char* fingerprints)
{
    KeywordRow row{};
    row.wordid = wordid;
    row.wordtype = wordtype;
    row.wordname = name;
    CopyToField(row.infofingerprint, fingerprints);
    CopyToField(row.findtime, "2026-12-01 09:30:00");
    return row;
}

// Two important keywords (3 and 1 fingerprints), a secondary one (2), an
// ordinary one whose search found nothing but whose rule asks for none,
// and one of no class.
std::vector<KeywordRow> WorkedExample()
{
    return {
        Keyword(11, 2, "\xC9\xCF\xBA\xA3\xD7\xE2\xB7\xBF", "sohu,163,sina"),  // 上海租房
        Keyword(12, 2, "\xB1\xB1\xBE\xA9\xD7\xE2\xB7\xBF", "sohu"),           // 北京租房
        Keyword(13, 1, "\xB6\xFE\xCA\xD6\xB7\xBF", "sohu,163"),               // 二手房
        Keyword(14, 0, "\xD7\xB0\xD0\xDE", "-"),                              // 装修
        Keyword(15, 3, "other", "a,b,c"),
    };
}

std::vector<KeywordRow> ManyKeywords(int count)
{
    std::vector<KeywordRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.push_back(Keyword(1000 + i, i % 3, "word", "a,b"));
    return rows;
}

bool Loaded(const CSetScore& dialog)
{
    return PumpUntil([&] { return dialog.IsLoaded(); }, std::chrono::seconds(30));
}

// Delivers the windows' messages alone, not the steps they queue, until
// `done` holds (or a bound that only catches a fault).
bool DeliverMessagesOnly(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::sendPostedEvents(nullptr, MessagePort::EventType());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool Scored(const CSetScore& dialog)
{
    return PumpUntil([&] { return dialog.IsScored(); }, std::chrono::seconds(30));
}

QString Verdict(const CSetScore& dialog, int wordid) { return dialog.Tree()->GetItemText(dialog.ItemOf(wordid), 3); }

QStringList Verdicts(const CSetScore& dialog)
{
    QStringList verdicts;
    for (int wordid : {11, 12, 13, 14})
        verdicts.append(Verdict(dialog, wordid));
    return verdicts;
}

// Scores the worked example under kRule.
void ScoreTheWorkedExample(CSetScore& dialog)
{
    dialog.SetKeywordList(WorkedExample());
    dialog.SetRule(kRule);
    dialog.OnInitDialog();
    ASSERT_TRUE(Loaded(dialog));
    dialog.OnScore();
    ASSERT_TRUE(Scored(dialog));
}

// The threads of this process that run now.
int ThreadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return int(std::distance(begin(tasks), end(tasks)));
}

TEST(SetScore, ScoresTheWorkedExampleAt170)
{
    CSetScore dialog(RuleWrites());
    dialog.SetKeywordList(WorkedExample());
    dialog.SetRule(kRule);
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(Loaded(dialog));

    CTreeListCtrl& tree = *dialog.Tree();
    EXPECT_EQ(tree.GetItemText(dialog.ClassRoot(kImportant)), QStringLiteral("重要关键词"));
    EXPECT_EQ(tree.GetItemText(dialog.ClassRoot(kSecondary)), QStringLiteral("次重要关键词"));
    EXPECT_EQ(tree.GetItemText(dialog.ClassRoot(kOrdinary)), QStringLiteral("普通关键词"));
    EXPECT_EQ(tree.GetItemText(dialog.ItemOf(11)), QStringLiteral("上海租房"));
    EXPECT_EQ(tree.GetItemText(dialog.ItemOf(11), 1), QStringLiteral("sohu,163,sina"));
    EXPECT_EQ(tree.GetItemText(dialog.ItemOf(11), 2), QStringLiteral("2026-12-01 09:30:00"));
    EXPECT_EQ(tree.GetCount(), 3 + 4);
    EXPECT_EQ(dialog.ItemOf(15), kNoTreeItem);

    QTest::mouseClick(dialog.ScoreButton(), Qt::LeftButton);
    ASSERT_TRUE(Scored(dialog));
    EXPECT_EQ(dialog.Score(), 170);
    EXPECT_EQ(dialog.ResultText()->text(), QStringLiteral("170"));
    EXPECT_EQ(Verdict(dialog, 11), QStringLiteral("合格"));
    EXPECT_EQ(Verdict(dialog, 12), QStringLiteral("不合格"));
    EXPECT_EQ(Verdict(dialog, 13), QStringLiteral("合格"));
    EXPECT_EQ(Verdict(dialog, 14), QStringLiteral("不合格"));
    // The keyword of no class counts in the progress.
    EXPECT_EQ(dialog.Progress()->maximum(), 5);
    EXPECT_EQ(dialog.Progress()->value(), 5);

    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/scoring-dialog.png")));
}

// A keyword not checked has nothing to judge: it shows as not checked, gets
// no verdict, and does not qualify, whatever its class asks for.
TEST(SetScore, AKeywordNotCheckedIsNotJudged)
{
    CSetScore dialog(RuleWrites());
    std::vector<KeywordRow> keywords = WorkedExample();
    keywords.push_back(Keyword(16, 0, "a", "-1"));  // not yet checked in the run under way
    keywords.push_back(Keyword(17, 1, "b", ""));    // never checked
    dialog.SetKeywordList(keywords);
    dialog.SetRule(kRule);
    dialog.OnInitDialog();
    ASSERT_TRUE(Loaded(dialog));
    EXPECT_EQ(dialog.Tree()->GetItemText(dialog.ItemOf(16), 1), QStringLiteral("未检测"));
    EXPECT_EQ(dialog.Tree()->GetItemText(dialog.ItemOf(17), 1), QStringLiteral("未检测"));
    dialog.OnScore();
    ASSERT_TRUE(Scored(dialog));
    EXPECT_EQ(Verdict(dialog, 16), QString());
    EXPECT_EQ(Verdict(dialog, 17), QString());
    EXPECT_EQ(Verdicts(dialog), (QStringList{QStringLiteral("合格"), QStringLiteral("不合格"), QStringLiteral("合格"),
                                             QStringLiteral("不合格")}));
    EXPECT_EQ(dialog.Score(), 170);
}

TEST(SetScore, AsksForARuleFirst)
{
    CSetScore dialog(RuleWrites());
    dialog.SetKeywordList(WorkedExample());
    dialog.OnInitDialog();
    ASSERT_TRUE(Loaded(dialog));
    MessageBoxRecorder boxes;
    dialog.OnScore();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"请选择规则！");
    EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
    EXPECT_TRUE(dialog.IsScored());
}

// Nothing is pumped between the steps below, so the rows are still on
// their way when the buttons are pressed.
TEST(SetScore, CloseWaitsForTheRowsAndEscapeStopsThem)
{
    CSetScore dialog(RuleWrites());
    dialog.SetKeywordList(ManyKeywords(20000));
    dialog.SetRule(kRule);
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_FALSE(dialog.IsLoaded());
    EXPECT_FALSE(dialog.ScoreButton()->isEnabled());
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.IsLoaded());
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_LT(dialog.Tree()->GetCount(), 3 + 20000);

    // The next opening builds the rows anew and keeps the rule.
    dialog.SetKeywordList(WorkedExample());
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(Loaded(dialog));
    EXPECT_EQ(dialog.Tree()->GetCount(), 3 + 4);
    EXPECT_EQ(dialog.RuleContent(), kRule);
    dialog.OnScore();
    ASSERT_TRUE(Scored(dialog));
    EXPECT_EQ(dialog.ResultText()->text(), QStringLiteral("170"));
}

TEST(SetScore, WhileScoringOnlyEscapeActs)
{
    CSetScore dialog(RuleWrites());
    dialog.SetKeywordList(ManyKeywords(20000));
    dialog.SetRule(kRule);
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(Loaded(dialog));
    dialog.OnScore();
    ASSERT_FALSE(dialog.IsScored());
    EXPECT_FALSE(dialog.ScoreButton()->isEnabled());
    EXPECT_FALSE(dialog.ChooseButton()->isEnabled());
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.ScoreButton()->isEnabled());
    EXPECT_TRUE(dialog.ChooseButton()->isEnabled());
}

// The next opening on the same keywords shows the kept score once its
// verdicts are back; on other keywords it shows neither.
TEST(SetScore, ReopeningShowsTheKeptScoreWithItsVerdicts)
{
    const QStringList scored = {"合格", "不合格", "合格", "不合格"};
    CSetScore dialog(RuleWrites());
    ASSERT_NO_FATAL_FAILURE(ScoreTheWorkedExample(dialog));
    ASSERT_EQ(Verdicts(dialog), scored);

    dialog.SetKeywordList(WorkedExample());
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.ResultText()->text(), QString());
    ASSERT_TRUE(PumpUntil([&] { return !dialog.ResultText()->text().isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(dialog.ResultText()->text(), QStringLiteral("170"));
    EXPECT_EQ(Verdicts(dialog), scored);
    EXPECT_EQ(dialog.Progress()->value(), dialog.Progress()->maximum());

    // 北京租房 has found two more fingerprints since.
    std::vector<KeywordRow> changed = WorkedExample();
    CopyToField(changed[1].infofingerprint, "sohu,163,sina");
    dialog.SetKeywordList(changed);
    dialog.OnInitDialog();
    ASSERT_TRUE(Loaded(dialog));
    EXPECT_EQ(dialog.ResultText()->text(), QString());
    EXPECT_EQ(Verdicts(dialog), QStringList({"", "", "", ""}));
    dialog.OnScore();
    ASSERT_TRUE(Scored(dialog));
    EXPECT_EQ(dialog.ResultText()->text(), QStringLiteral("180"));
    EXPECT_EQ(Verdict(dialog, 12), QStringLiteral("合格"));
}

// The kept result belongs to its owner: the same owner sees it again; the
// same keywords of another category, user, organisation or sign-in do not.
// Another sign-in starts without a rule, another category keeps it.
TEST(SetScore, TheKeptScoreIsItsOwnersAlone)
{
    const ScoreOwner owner{7, L"1", "u01", 2};
    const struct {
        const char* name;
        ScoreOwner other;
        bool keepsTheRule;
    } others[] = {
        {"category", {7, L"1", "u01", 3}, true},
        {"user", {7, L"1", "admin", 2}, false},
        {"organisation", {7, L"2", "u01", 2}, false},
        {"sign-in", {8, L"1", "u01", 2}, false},
    };
    for (const auto& [name, other, keepsTheRule] : others) {
        CSetScore dialog(RuleWrites());
        dialog.SetOwner(owner);
        ASSERT_NO_FATAL_FAILURE(ScoreTheWorkedExample(dialog));
        dialog.SetOwner(owner);
        dialog.OnInitDialog();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.ResultText()->text().isEmpty(); })) << name;

        dialog.SetOwner(other);
        dialog.OnInitDialog();
        ASSERT_TRUE(Loaded(dialog));
        QTest::qWait(20);
        EXPECT_EQ(dialog.ResultText()->text(), QString()) << name;
        EXPECT_EQ(Verdicts(dialog), QStringList({"", "", "", ""})) << name;
        EXPECT_EQ(dialog.RuleContent(), keepsTheRule ? std::wstring(kRule) : std::wstring()) << name;
        dialog.SetOwner(owner);  // back: what went stays gone
        dialog.OnInitDialog();
        ASSERT_TRUE(Loaded(dialog));
        QTest::qWait(20);
        EXPECT_EQ(dialog.ResultText()->text(), QString()) << name;
    }
}

// The kept result belongs to the rule it was worked out with: the same rule
// chosen again keeps it for the next opening, another rule drops it.
TEST(SetScore, ReopeningAfterARuleWasChosenShowsOnlyThatRulesResult)
{
    const struct {
        const wchar_t* rule;
        QString score;
        QStringList verdicts;
    } cases[] = {
        {kRule, QStringLiteral("170"), {"合格", "不合格", "合格", "不合格"}},
        {L"100*5*1*10|80*4*2*10|60*3*1*5|", QString(), {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        CSetScore dialog(RuleWrites());
        ASSERT_NO_FATAL_FAILURE(ScoreTheWorkedExample(dialog));

        dialog.SetRule(c.rule);
        dialog.SetKeywordList(WorkedExample());
        dialog.OnInitDialog();
        ASSERT_TRUE(Loaded(dialog));
        EXPECT_EQ(dialog.ResultText()->text(), c.score);
        EXPECT_EQ(Verdicts(dialog), c.verdicts);
    }
}

// Another rule takes the shown score and verdicts down at once, also those
// of a kept result still on their way to the window.
TEST(SetScore, AnotherRuleTakesTheShownResultDown)
{
    CSetScore dialog(RuleWrites());
    ASSERT_NO_FATAL_FAILURE(ScoreTheWorkedExample(dialog));
    ASSERT_EQ(dialog.ResultText()->text(), QStringLiteral("170"));

    dialog.SetRule(kRule);
    EXPECT_EQ(dialog.ResultText()->text(), QStringLiteral("170")) << "the same rule keeps it";
    dialog.SetRule(L"100*5*1*10|80*4*2*10|60*3*1*5|");
    EXPECT_EQ(dialog.ResultText()->text(), QString());
    EXPECT_EQ(Verdicts(dialog), QStringList({"", "", "", ""}));
    EXPECT_EQ(dialog.Progress()->value(), 0);

    // The load answers in full first, which queues the kept result behind
    // the rows; the other rule comes while it waits to be shown.
    dialog.SetRule(kRule);
    dialog.OnScore();
    ASSERT_TRUE(Scored(dialog));
    dialog.SetKeywordList(WorkedExample());
    ArrivalCount loadAnswers(WM_DLG_RESULT);
    dialog.OnInitDialog();
    ASSERT_TRUE(DeliverMessagesOnly([&] { return loadAnswers.count == 2; }));  // the rows, then the end
    ASSERT_FALSE(dialog.IsLoaded()) << "nothing queued behind the rows was shown yet";
    dialog.SetRule(L"100*5*1*10|80*4*2*10|60*3*1*5|");
    ASSERT_TRUE(Loaded(dialog));
    QTest::qWait(20);
    EXPECT_EQ(dialog.ResultText()->text(), QString());
    EXPECT_EQ(Verdicts(dialog), QStringList({"", "", "", ""}));
}

// Scores past 32 bits show as they are.
TEST(SetScore, ShowsAScorePast32Bits)
{
    CSetScore dialog(RuleWrites());
    dialog.SetKeywordList(WorkedExample());
    dialog.SetRule(L"2000000000*0*0*0|2000000000*0*0*0|2000000000*0*0*0|");
    dialog.OnInitDialog();
    ASSERT_TRUE(Loaded(dialog));
    dialog.OnScore();
    ASSERT_TRUE(Scored(dialog));
    EXPECT_EQ(dialog.Score(), 6000000000);
    EXPECT_EQ(dialog.ResultText()->text(), QStringLiteral("6000000000"));
}

// The widest scores show every digit: the field fits them.
TEST(SetScore, ShowsEveryDigitOfTheWidestScore)
{
    CSetScore dialog(RuleWrites());
    dialog.SetKeywordList(WorkedExample());
    // No keyword qualifies: 2 x (2147483647 + 2147483647 x 2147483648) - 1.
    dialog.SetRule(L"2147483647*2147483647*9*-2147483648|2147483647*2147483647*9*-2147483648|-1*0*9*0|");
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(Loaded(dialog));
    dialog.OnScore();
    ASSERT_TRUE(Scored(dialog));
    const QLabel& field = *dialog.ResultText();
    EXPECT_EQ(field.text(), QStringLiteral("9223372036854775805"));
    EXPECT_GE(field.contentsRect().width(), field.fontMetrics().horizontalAdvance(field.text()));
    const QImage shot = dialog.grab().toImage();
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/score-every-digit.png")));
}

// The window goes while its scoring runs: the threads are joined before
// the window has gone, and nothing they posted arrives.
TEST(SetScore, DestroyedWhileItsThreadsRun)
{
    for (int round = 0; round < 5; ++round) {
        const int threads = ThreadCount();
        auto dialog = std::make_unique<CSetScore>(RuleWrites());
        dialog->SetKeywordList(ManyKeywords(20000));
        dialog->SetRule(kRule);
        dialog->OnInitDialog();
        ASSERT_TRUE(Loaded(*dialog));
        ArrivalCount verdicts(WM_DLG_RESULT4);
        ArrivalCount scores(WM_DLG_RESULT2);
        dialog->OnScore();
        ASSERT_FALSE(dialog->IsScored());
        // Counted as the window goes, before its rows go: a scoring thread
        // left to run would most likely still be at work then.
        int threadsAsItGoes = -1;
        QObject::connect(dialog.get(), &QObject::destroyed, [&] { threadsAsItGoes = ThreadCount(); });
        dialog.reset();
        EXPECT_EQ(threadsAsItGoes, threads);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(verdicts.count, 0);
        EXPECT_EQ(scores.count, 0);
    }
}

} // namespace
