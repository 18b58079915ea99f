// The keyword monitor against the real MariaDB through the real tunnel, with
// the scripted engine, and once with the real keyword engine against the
// fixture search server.
#include "CodePage.h"
#include "DemoScenario.h"
#include "ErrorKinds.h"
#include "ExportedKeywords.h"
#include "FileDialog.h"
#include "Log.h"
#include "LogLineQueue.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MonitorFixture.h"
#include "MyString.h"
#include "SearchSim.h"
#include "SkinHeaderCtrl.h"
#include "SkinListCtrl.h"
#include "StackEnv.h"
#include "TempFolder.h"
#include "Tunnel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <signal.h>

namespace {

using Script = ScriptedWordEngine::Script;

std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

std::vector<std::string> Keywords(int count)
{
    std::vector<std::string> words;
    for (int i = 1; i <= count; ++i)
        words.push_back("关键词" + std::to_string(i));
    return words;
}

CChildFrame::EngineFactory Scripted(const std::shared_ptr<Script>& script)
{
    return [script] { return new ScriptedWordEngine(script); };
}

int PositionOf(const CChildFrame& monitor, int wordid)
{
    for (int i = 0; i < monitor.Model().Count(); ++i)
        if (monitor.Model().IdAt(i) == wordid)
            return i;
    return -1;
}

class Monitor : public ::testing::Test {
protected:
    void Open(int keywords, std::chrono::microseconds pause = {})
    {
        script->pause = pause;
        fixture = std::make_unique<MonitorFixture>(*env, Keywords(keywords), Scripted(script));
        ASSERT_TRUE(fixture->Open());
        ASSERT_EQ(fixture->monitor->Model().Count(), keywords);
    }
    void SetUp() override
    {
        REQUIRE_STACK(stack);
        env = &stack;
    }
    // A test that failed while the engine was held lets it go at once.
    void TearDown() override { script->Free(); }
    void SelectIds(const std::vector<int>& ids)
    {
        CSkinListCtrl* list = fixture->monitor->List();
        list->clearSelection();
        for (int id : ids)
            list->selectionModel()->select(list->model()->index(PositionOf(*fixture->monitor, id), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    const StackEnv* env = nullptr;
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<MonitorFixture> fixture;
};

TEST_F(Monitor, StartChecksStopAtTheFirstMissingPiece)
{
    Open(2);
    const struct {
        std::string groupUrls;
        std::vector<std::string> fingerprints;
        bool clear;
        const wchar_t* text;
    } cases[] = {
        {"", {"400-660-8765"}, false, L"请配置集团网址"},
        {"ruihekq.com", {}, false, L"请配置信息指纹"},
        {"ruihekq.com", {"400"}, true, L"请导入关键词！"},
    };
    for (const auto& c : cases) {
        if (c.clear)
            fixture->monitor->ClearKeywords();
        MessageBoxRecorder boxes;
        fixture->Start(c.groupUrls, c.fingerprints);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.text);
        EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
        EXPECT_FALSE(fixture->monitor->IsRunning());
    }
    EXPECT_EQ(script->runs, 0);
}

TEST_F(Monitor, WithoutAnEngineTheQueryFails)
{
    fixture = std::make_unique<MonitorFixture>(*env, Keywords(1), [] { return nullptr; });
    ASSERT_TRUE(fixture->Open());
    MessageBoxRecorder boxes;
    fixture->Start("ruihekq.com", {"400"});
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"关键词查询失败！");
}

// Every result is stored (summary and URL rows) and the reload after the
// run shows what MySQL holds.
TEST_F(Monitor, ARunStoresAndShowsEveryResult)
{
    Open(30);
    fixture->Start("ruihekq.com\nruihe-dental.cn", {"", "400-660-8765"});
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());
    {
        std::lock_guard guard(script->lock);
        EXPECT_EQ(script->fingerprints, (std::vector<std::string>{"400-660-8765"}));  // empty texts skipped
        EXPECT_EQ(script->domains, "ruihekq.com\nruihe-dental.cn");
        EXPECT_TRUE(script->use360);
    }
    for (const auto& row : fixture->db.Rows("select wordid, infofingerprint, infofingerprint360, naturalrank, "
                                            "promrank, findtime from word")) {
        const int id = std::stoi(row[0]);
        EXPECT_EQ(row[1], ScriptedWordEngine::InfoTrace(id)) << id;
        EXPECT_EQ(row[2], ScriptedWordEngine::InfoTrace360(id));
        EXPECT_EQ(row[3], ScriptedWordEngine::NaturalRank(id));
        EXPECT_EQ(row[4], ScriptedWordEngine::ContestRank(id));
        EXPECT_EQ(row[5], ScriptedWordEngine::SearchTime(id));
    }
    EXPECT_EQ(fixture->db.One("select count(*) from urls"), "90");
    EXPECT_EQ(fixture->db.One("select count(distinct wordid) from urls"), "30");
    const CChildFrame& monitor = *fixture->monitor;
    const int at = PositionOf(monitor, 3);
    EXPECT_EQ(monitor.List()->GetItemText(at, 2), QStringLiteral("-"));
    EXPECT_EQ(monitor.List()->GetItemText(at, 4), QString::fromStdString(ScriptedWordEngine::NaturalRank(3)));
}

// After a stop the engine sends nothing, every result it handed over is
// stored, and the reload shows exactly those.
TEST_F(Monitor, StopStoresWhatCameAndReloads)
{
    Open(200, std::chrono::milliseconds(5));
    fixture->Start("ruihekq.com", {"400"});
    ASSERT_TRUE(PumpUntil([&] { return script->keywordsDone >= 5; }));
    fixture->monitor->StopQuery();
    fixture->monitor->StopQuery();  // acts once
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());
    const int fired = script->keywordsDone;
    EXPECT_LT(fired, 200);
    EXPECT_EQ(fixture->db.One("select count(*) from word where findtime <> '' and findtime is not null"),
              std::to_string(fired));
    // The keywords not reached say so.
    int shown = 0, unchecked = 0;
    for (int i = 0; i < fixture->monitor->Model().Count(); ++i) {
        const QString time = fixture->monitor->List()->GetItemText(i, 7);
        shown += time == QString::fromStdString(ScriptedWordEngine::SearchTime(0));
        unchecked += time == QStringLiteral("本次未查询");
    }
    EXPECT_EQ(shown, fired);
    EXPECT_EQ(unchecked, 200 - fired);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(script->keywordsDone, fired);
    EXPECT_EQ(Utf8(fixture->log.Pop()), "停止任务------种植牙");
    EXPECT_EQ(Utf8(fixture->log.Pop()),
              "任务已停止：已查询 " + std::to_string(fired) + " 个，未查询 " + std::to_string(200 - fired) +
                  " 个------种植牙");
}

std::vector<std::string> LogLines(LogLineQueue& log)
{
    std::vector<std::string> lines;
    for (MYSTRING_QV::CMyString line = log.Pop(); !line.empty(); line = log.Pop())
        lines.push_back(Utf8(line));
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The row's text is drawn in a grey lighter than the list's black.
bool IsGrey(const CSkinListCtrl& list, int row)
{
    const QVariant foreground = list.model()->index(row, 2).data(Qt::ForegroundRole);
    return foreground.isValid() && foreground.value<QBrush>().color().lightness() > QColor(Qt::black).lightness();
}

void SavePicture(QWidget& widget, const char* name)
{
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(widget.grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/") + QLatin1String(name)));
}

// Mid-run the keywords not reached yet show their stored results, greyed,
// and an export writes them (never the internal "-1"); after a stop they
// say that this run did not reach them, with the kept time whole in its
// column.
TEST_F(Monitor, MidRunTheListAndTheExportKeepTheStoredResults)
{
    constexpr int kWords = 8;
    const std::string kept = "2026-12-16 01:51:48";
    Open(kWords);
    fixture->db.Exec("update word set infofingerprint='4,7', infofingerprint360='2', naturalrank='第5', "
                     "promrank='顶部第1', findtime='" + kept + "'");
    PostMessage(fixture->monitor->Handle(), WM_RELOAD_KEYWORDS);
    ASSERT_TRUE(PumpUntil([&] { return fixture->monitor->Model().CellText(0, 7) == kept; }));
    CSkinListCtrl* list = fixture->monitor->List();
    EXPECT_FALSE(IsGrey(*list, 0)) << "no run yet";

    script->holdAfter = 3;
    fixture->Start("ruihekq.com", {"400"});
    ASSERT_TRUE(PumpUntil([&] { return script->waiting.load(); }));
    const int done = script->keywordsDone;
    ASSERT_EQ(done, 3);
    ASSERT_TRUE(PumpUntil([&] { return !IsGrey(*list, done - 1); }));
    // The engine is fed in display order.
    auto idAt = [&](int row) { return fixture->monitor->Model().IdAt(row); };
    for (int row = 0; row < kWords; ++row) {
        const bool reached = row < done;
        EXPECT_EQ(IsGrey(*list, row), !reached) << row;
        EXPECT_EQ(list->GetItemText(row, 2).toStdString(), reached ? ScriptedWordEngine::InfoTrace(idAt(row)) : "4,7");
        EXPECT_EQ(list->GetItemText(row, 7).toStdString(), reached ? ScriptedWordEngine::SearchTime(idAt(row)) : kept);
    }
    SavePicture(*fixture->monitor, "keyword-monitor-mid-run.png");

    TempFolder folder;
    const std::string path = folder / "mid-run.xlsx";
    FileDialogRecorder dialogs(QString::fromStdString(path));
    fixture->monitor->ExportKeywords();
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(QString::fromStdString(path)); }));
    const auto sheet = ReadExportedColumns(path, {"信息指纹（百度搜索）", "信息指纹（360搜索）", "自然排名", "推广排名", "检测时间"});
    ASSERT_EQ(sheet.size(), size_t(kWords));
    for (int row = 0; row < kWords; ++row) {
        const int id = idAt(row);
        const std::vector<std::string> expected =
            row < done ? std::vector<std::string>{ScriptedWordEngine::InfoTrace(id), ScriptedWordEngine::InfoTrace360(id),
                                                  ScriptedWordEngine::NaturalRank(id), ScriptedWordEngine::ContestRank(id),
                                                  ScriptedWordEngine::SearchTime(id)}
                       : std::vector<std::string>{"4,7", "2", "第5", "顶部第1", kept};
        EXPECT_EQ(sheet[size_t(row)], expected) << row;
    }

    const int stops = script->stops;
    fixture->monitor->StopQuery();
    ASSERT_TRUE(PumpUntil([&] { return script->stops > stops; }));
    script->Free();  // the held run ends before its next keyword
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());
    const QString notReached = QString::fromStdString("本次未查询（上次 " + kept + "）");
    int greyRows = 0;
    for (int row = 0; row < kWords; ++row) {
        const bool grey = IsGrey(*list, row);
        greyRows += grey;
        EXPECT_EQ(list->GetItemText(row, 7), grey ? notReached : QString::fromStdString(ScriptedWordEngine::SearchTime(0)))
            << row;
    }
    EXPECT_EQ(greyRows, kWords - done);
    EXPECT_FALSE(IsGrey(*list, 0));
    // Drawn whole: the text and the cell's margins fit the column.
    EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(notReached) + 10, list->Header()->sectionSize(7));
    fixture->monitor->resize(1600, 420);  // every column in the picture
    SavePicture(*fixture->monitor, "keyword-monitor-after-stop.png");
}

// The box of a run that found the search engine unreachable names its
// category and waits, while another window is in front, until its own
// monitor comes forward; the list and the log tell the keywords given up
// from those not reached.
TEST_F(Monitor, TheUnreachableBoxNamesItsCategoryOverItsOwnMonitor)
{
    script->givenUp = {2, 3};
    script->endUnreachable = true;
    Open(12);
    QMdiArea area;
    area.setViewMode(QMdiArea::TabbedView);
    area.addSubWindow(fixture->monitor);
    QMdiSubWindow* other = area.addSubWindow(new QWidget);
    area.resize(1200, 500);
    area.show();
    area.setActiveSubWindow(other);
    ASSERT_EQ(area.currentSubWindow(), other);

    MessageBoxRecorder boxes;
    fixture->Start("ruihekq.com", {"400"});
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());
    const std::string counts = "已查询 1 个，未能检测 2 个（connection refused），未查询 9 个";
    EXPECT_TRUE(Contains(LogLines(fixture->log), "任务中止，无法连接百度：" + counts + "------种植牙"));
    QTest::qWait(100);
    EXPECT_TRUE(boxes.Calls().empty()) << "shown over another window";
    const CSkinListCtrl& list = *fixture->monitor->List();
    for (int id = 1; id <= 12; ++id) {
        const int row = PositionOf(*fixture->monitor, id);
        EXPECT_EQ(list.GetItemText(row, 7).toStdString(), id == 1 ? ScriptedWordEngine::SearchTime(id)
                                                          : id <= 3 ? "本次未能检测"
                                                                    : "本次未查询")
            << id;
    }

    area.setActiveSubWindow(fixture->monitor);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(codepage::WideToUtf8(boxes.Calls()[0].text),
              "查询“种植牙”已停止：无法连接百度。\n" + counts + "。\n本次未能检测和未查询的关键词保留上次的结果。");
    EXPECT_EQ(boxes.Calls()[0].owner, fixture->monitor.data());
    ASSERT_TRUE(fixture->CloseMonitor());
}

// A keyword deleted while the run goes on counts as neither checked nor
// not: one deleted after its result was stored, one before its turn.
TEST_F(Monitor, AKeywordDeletedDuringTheRunCountsNeitherWay)
{
    Open(6);
    script->holdAfter = 1;
    fixture->Start("ruihekq.com", {"400"});
    ASSERT_TRUE(PumpUntil([&] { return script->waiting.load(); }));
    ASSERT_TRUE(PumpUntil([&] { return fixture->db.One("select count(*) from urls where wordid=1") == "3"; }));
    SelectIds({1, 2});  // checked and stored, and the next one
    fixture->monitor->DeleteSelected();
    ASSERT_TRUE(PumpUntil([&] { return fixture->monitor->Model().Count() == 4; }));
    script->Free();
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());
    EXPECT_TRUE(Contains(LogLines(fixture->log), "任务完成：已查询 4 个------种植牙"));
    EXPECT_EQ(fixture->db.One("select count(*) from word"), "4");
}

// The level command carries the ids: a re-sort before its answer does not
// move the level to another keyword.
TEST_F(Monitor, LevelFollowsTheKeywordAcrossAResort)
{
    Open(6);
    SelectIds({2, 5});
    PostMessage(fixture->monitor->Handle(), WM_LIST_SET_LEVEL_HIGH);
    QCoreApplication::sendPostedEvents();  // the command goes out
    fixture->monitor->List()->clearSelection();
    PostMessage(fixture->monitor->Handle(), WM_LIST_SORT, 11);
    ASSERT_TRUE(PumpUntil([&] { return fixture->db.One("select count(*) from word where wordtype=2") == "4"; }));
    ASSERT_TRUE(PumpUntil([&] {
        const auto& model = fixture->monitor->Model();
        return model.At(PositionOf(*fixture->monitor, 5)).wordtype == 2;
    }));
    const auto& model = fixture->monitor->Model();
    EXPECT_EQ(model.At(PositionOf(*fixture->monitor, 2)).wordtype, 2);
    EXPECT_EQ(model.At(PositionOf(*fixture->monitor, 4)).wordtype, 0);  // the row now at 5's old place
    EXPECT_EQ(fixture->db.One("select group_concat(wordid order by wordid) from word where wordtype=2"), "2,3,5,6");
}

TEST_F(Monitor, DeleteCopyAndRecountGoByKeyword)
{
    Open(5);
    SelectIds({4, 1});
    fixture->monitor->CopySelectedKeywords();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("关键词1\r\n关键词4"));
    fixture->monitor->DeleteSelected();
    ASSERT_TRUE(PumpUntil([&] { return fixture->monitor->Model().Count() == 3; }));
    EXPECT_EQ(fixture->db.One("select group_concat(wordid order by wordid) from word"), "2,3,5");
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& r : fixture->main.records)
            if (r.id == WM_CATEGORY_RECOUNT)
                return true;
        return false;
    }));
}

// The export reads back through the program's own reader, in display order.
TEST_F(Monitor, ExportReadsBackInDisplayOrder)
{
    Open(4);
    {
        MessageBoxRecorder boxes;
        fixture->monitor->ClearKeywords();
        fixture->monitor->ExportKeywords();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, L"请导入关键词");
    }
    PostMessage(fixture->monitor->Handle(), WM_RELOAD_KEYWORDS);
    ASSERT_TRUE(PumpUntil([&] { return fixture->monitor->Model().Count() == 4; }));
    PostMessage(fixture->monitor->Handle(), WM_LIST_SORT, 11);
    QCoreApplication::sendPostedEvents();

    TempFolder folder;
    const std::string path = folder / "keywords";
    FileDialogRecorder dialogs(QString::fromStdString(path));
    fixture->monitor->ExportKeywords();
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_TRUE(dialogs.Calls()[0].defaultName.startsWith(QStringLiteral("种植牙_")));
    EXPECT_TRUE(dialogs.Calls()[0].defaultName.endsWith(QStringLiteral(".xlsx")));
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(QString::fromStdString(path + ".xlsx")); }));

    EXPECT_EQ(ReadExportedKeywords(path + ".xlsx"), (std::vector<std::string>{"关键词4", "关键词3", "关键词2", "关键词1"}));
}

// An export that cannot be written names its file, also when another
// export was asked for before its answer came.
TEST_F(Monitor, AFailedExportNamesItsFile)
{
    Open(2);
    TempFolder folder;
    const std::string failing = folder / "missing/keywords.xlsx";
    const std::string written = folder / "keywords.xlsx";
    FileDialogRecorder dialogs(QString::fromStdString(failing));
    MessageBoxRecorder boxes;
    fixture->monitor->ExportKeywords();
    dialogs.SetAnswer(QString::fromStdString(written));
    fixture->monitor->ExportKeywords();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty() && QFile::exists(QString::fromStdString(written)); }));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    const std::wstring expected = L"导出关键词失败：" + codepage::Utf8ToWide(failing) + L"\n";
    EXPECT_EQ(boxes.Calls()[0].text.substr(0, expected.size()), expected);
}

// The keyword table gone: a reload keeps the rows shown and tells why in a
// box, the sentence of the error's kind above MySQL's own text; the log line
// keeps MySQL's text.
TEST_F(Monitor, AFailedLoadIsToldWithItsReason)
{
    Open(2);
    MessageBoxRecorder boxes;
    fixture->db.Exec("rename table word to word_gone");
    PostMessage(fixture->monitor->Handle(), WM_RELOAD_KEYWORDS);
    const bool told = PumpUntil([&] { return !boxes.Calls().empty(); });
    fixture->db.Exec("rename table word_gone to word");
    ASSERT_TRUE(told);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    const std::wstring& text = boxes.Calls()[0].text;
    const std::wstring expected = L"加载“种植牙”的关键词失败：\n" + ErrorKindSentence(1146) + L"\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected) << QString::fromStdWString(text).toStdString();
    EXPECT_NE(text.find(L".word' doesn't exist"), std::wstring::npos) << QString::fromStdWString(text).toStdString();
    EXPECT_EQ(boxes.Calls()[0].owner, fixture->monitor.data());
    EXPECT_EQ(fixture->monitor->Model().Count(), 2) << "the rows shown stay";
    bool logged = false;
    for (std::string line = Utf8(fixture->log.Pop()); !line.empty(); line = Utf8(fixture->log.Pop()))
        logged = logged || line.rfind("加载关键词失败------种植牙：Table ", 0) == 0;
    EXPECT_TRUE(logged);
}

// A click on the real header sorts the natural ranks by number, cells
// without a rank after them, under the up arrow; the next click shows the
// down arrow and the reverse order.
TEST_F(Monitor, RanksSortByNumberFromTheHeader)
{
    fixture = std::make_unique<MonitorFixture>(*env, Keywords(6), Scripted(script));
    const char* ranks[] = {"-", "第10", "第2", "", "第1,第4", "第7"};
    for (int id = 1; id <= 6; ++id)
        fixture->db.Exec("update word set naturalrank='" + std::string(ranks[id - 1]) +
                         "' where wordid=" + std::to_string(id));
    ASSERT_TRUE(fixture->Open());
    CSkinListCtrl* list = fixture->monitor->List();
    auto shownRanks = [&] {
        QStringList texts;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts << list->GetItemText(row, 4);
        return texts;
    };
    auto clickRankHeader = [&] {
        QTest::mouseClick(list->Header()->viewport(), Qt::LeftButton, {},
                          {list->Header()->sectionViewportPosition(4) + 20, 10});
    };
    const QStringList ascending = {QStringLiteral("第1,第4"), QStringLiteral("第2"), QStringLiteral("第7"),
                                   QStringLiteral("第10"), QString(), QStringLiteral("-")};
    clickRankHeader();
    EXPECT_TRUE(PumpUntil([&] { return shownRanks() == ascending; }, std::chrono::seconds(10))) << shownRanks().join(u'|').toStdString();
    EXPECT_EQ(list->Header()->ArrowOf(4), CSkinHeaderCtrl::kArrowUp);

    clickRankHeader();
    const QStringList descending(ascending.rbegin(), ascending.rend());
    EXPECT_TRUE(PumpUntil([&] { return shownRanks() == descending; }, std::chrono::seconds(10))) << shownRanks().join(u'|').toStdString();
    EXPECT_EQ(list->Header()->ArrowOf(4), CSkinHeaderCtrl::kArrowDown);
}

// Closing never waits on the UI thread for the engine or the stores: it
// returns at once, and the frame goes once its threads have ended. Here the
// engine is blocked (its stop waits on it) and the tunnel is frozen at the
// close, so a close that waited would take many seconds. The threads end
// after finishing what was accepted: the results delivered meanwhile, a
// delete and an export all still wait, and every one of them is done once
// the engine is freed and the tunnel thaws.
TEST_F(Monitor, ShutdownDuringARunFinishesTheStoresADeleteAndAnExport)
{
    Open(300, std::chrono::milliseconds(5));
    fixture->Start("ruihekq.com", {"400"});
    ASSERT_TRUE(PumpUntil([&] { return fixture->db.One("select count(*) from urls where wordid in (1, 2)") == "6"; }));
    const pid_t plink = TunnelProcess().ProcessId();
    ASSERT_EQ(kill(plink, SIGSTOP), 0);
    const int frozenAt = script->keywordsDone;
    ASSERT_TRUE(PumpUntil([&] { return script->keywordsDone >= frozenAt + 5; }));
    script->Hold();
    ASSERT_TRUE(PumpUntil([&] { return script->waiting.load(); }));
    SelectIds({1, 2});
    fixture->monitor->DeleteSelected();
    TempFolder folder;
    FileDialogRecorder dialogs(QString::fromStdString(folder / "x.xlsx"));
    fixture->monitor->ExportKeywords();
    const auto before = std::chrono::steady_clock::now();
    fixture->monitor->Shutdown();
    fixture->monitor->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_TRUE(fixture->monitor->isHidden());
    EXPECT_LT(std::stoi(fixture->db.One("select count(distinct wordid) from urls")), script->keywordsDone)
        << "the stores were not held back";
    QTest::qWait(200);
    EXPECT_FALSE(fixture->monitor.isNull()) << "gone before its threads ended";
    EXPECT_FALSE(script->released);
    script->Free();
    ASSERT_EQ(kill(plink, SIGCONT), 0);
    ASSERT_TRUE(PumpUntil([&] { return fixture->monitor.isNull(); }));
    EXPECT_TRUE(script->released);
    EXPECT_FALSE(script->waiting);

    const int delivered = script->keywordsDone;
    EXPECT_LT(delivered, 300);
    EXPECT_EQ(fixture->db.One("select count(*) from word where wordid in (1, 2)"), "0");
    EXPECT_EQ(fixture->db.One("select count(*) from word where findtime <> ''"), std::to_string(delivered - 2));
    EXPECT_EQ(fixture->db.One("select min(wordid) from word where findtime <> ''"), "3");
    EXPECT_EQ(fixture->db.One("select max(wordid) from word where findtime <> ''"), std::to_string(delivered));
    EXPECT_EQ(fixture->db.One("select count(*) from urls"), std::to_string(3 * (delivered - 2)));
    EXPECT_EQ(fixture->db.One("select count(*) from urls where wordid in (1, 2)"), "0");
    const std::vector<std::string> exported = ReadExportedKeywords(folder / "x.xlsx");
    ASSERT_EQ(exported.size(), 300u);
    EXPECT_EQ(exported.front(), "关键词1");
}

// The real keyword engine against the fixture search server: three demo
// keywords, stored rows equal to the engine's getters, shown in the list.
// The category's word and urls rows, every column, byte for byte.
std::vector<std::vector<std::string>> StoredResults(ScratchDatabase& db)
{
    auto rows = db.Rows("select *, hex(infofingerprint), hex(naturalrank), hex(findtime) from word order by wordid");
    const auto urls = db.Rows("select *, hex(baiduurl), hex(rawurl) from urls order by wordid, rankposition, grade");
    rows.insert(rows.end(), urls.begin(), urls.end());
    return rows;
}

// A monitor with the real keyword engine on the first keywords of the demo
// served by the fixture search server, after a first run that stored every
// result.
class ServedMonitor : public Monitor {
protected:
    static constexpr int kWords = 12;

    void SetUp() override
    {
        Monitor::SetUp();
        if (IsSkipped())
            return;
        setenv("VORN_TIME_DIVISOR", "100", 1);  // the watchdog ends stalled attempts within a second
        setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
        const std::vector<std::string> words(demo.organisation.keywords.begin(),
                                             demo.organisation.keywords.begin() + kWords);
        fixture = std::make_unique<MonitorFixture>(*env, words, [] { return CreateGetWordInfo(); });
        ASSERT_TRUE(fixture->Open());
        for (const std::string& domain : demo.organisation.domains)
            domains += domain + "\n";
        Run();
        ASSERT_EQ(fixture->db.One("select count(distinct wordid) from urls"), std::to_string(kWords));
        ASSERT_EQ(fixture->db.One("select count(*) from word where findtime=''"), "0");
        EXPECT_TRUE(Contains(LogLines(fixture->log), "任务完成：已查询 12 个------种植牙"));
    }
    void TearDown() override
    {
        fixture.reset();
        unsetenv("VORN_RESOLVE");
        unsetenv("VORN_TIME_DIVISOR");
        Monitor::TearDown();
    }
    void Start() { fixture->Start(domains, demo.organisation.fingerprints); }
    void Run()
    {
        Start();
        ASSERT_TRUE(fixture->WaitForReloadAfterRun());
    }
    std::string BaiduLinks() const { return "http://" + sim.scenario().hosts().baidu + "/link*"; }

    searchsim::Demo demo = searchsim::MakeDemo(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    searchsim::SearchSim sim{searchsim::Scenario(demo.scenario)};
    std::string domains;
};

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A run against a search server that fails, however it fails, stores
// nothing: every keyword keeps its word and urls rows byte for byte (its 360
// fingerprints too when 360 Search alone fails). The run stops once the
// server counts as unreachable, says so in one box naming the category and
// the engine, and the list marks each keyword as not checked this time. A
// server that does not answer at all is told in the pane and the log file
// while the run goes on.
TEST_F(ServedMonitor, ARunAgainstAFailingSearchServerKeepsWhatWasStored)
{
    const TempFolder data;
    setenv("VORN_DATA_DIR", data.Path().c_str(), 1);
    InitLog();
    const auto before = StoredResults(fixture->db);
    const std::string silence = "百度已 60 秒没有应答，仍在重试……";
    ASSERT_NE(fixture->db.One("select count(*) from word where infofingerprint360 not in ('', '-')"), "0");
    const std::string baiduSearches = sim.scenario().BaiduSearches();
    const std::string so360Searches = sim.scenario().So360Searches();
    const char kNotResultPage[] = "百度返回的不是结果页（可能需要安全验证）";
    const struct {
        const char* what;
        searchsim::Failure failure;  // None: the server is killed
        std::string pattern;
        const char* reason;
        const char* engine;
    } faults[] = {
        {"dropped connections", searchsim::Failure::Drop, "*", "无法连接百度：百度没有返回结果页", "百度"},
        {"503 answers", searchsim::Failure::ServerError, "*", "无法连接百度：百度没有返回结果页", "百度"},
        {"result links answer 503", searchsim::Failure::ServerError, BaiduLinks(), "无法连接百度：结果链接无法打开", "百度"},
        {"verification pages", searchsim::Failure::VerificationPage, baiduSearches, kNotResultPage, "百度"},
        {"empty pages", searchsim::Failure::EmptyPage, baiduSearches, kNotResultPage, "百度"},
        {"another site's pages", searchsim::Failure::ForeignPage, baiduSearches, kNotResultPage, "百度"},
        {"360 answers 503", searchsim::Failure::ServerError, so360Searches, "无法连接360搜索：360搜索没有返回结果页",
         "360搜索"},
        {"360 drops", searchsim::Failure::Drop, so360Searches, "无法连接360搜索：360搜索没有返回结果页", "360搜索"},
        {"360 verification pages", searchsim::Failure::VerificationPage, so360Searches,
         "360搜索返回的不是结果页（可能需要安全验证）", "360搜索"},
        {"stalled", searchsim::Failure::Stall, "*", "百度已 3 分钟没有应答", "百度"},
        {"killed", searchsim::Failure::None, "", "无法连接百度：连接失败", "百度"},
    };
    MessageBoxRecorder boxes;
    for (const auto& fault : faults) {
        if (fault.failure == searchsim::Failure::None)
            sim.Stop();
        else
            sim.SetFault(fault.pattern, {.failure = fault.failure});
        const size_t boxesBefore = boxes.Calls().size();
        Run();
        EXPECT_EQ(StoredResults(fixture->db), before) << fault.what;

        // The list, the log and the box tell the keywords given up from
        // those the run did not reach, alike.
        const CChildFrame& monitor = *fixture->monitor;
        int givenUp = 0, notReached = 0;
        for (int i = 0; i < monitor.Model().Count(); ++i) {
            const KeywordRow& row = monitor.Model().At(i);
            const std::string time = monitor.List()->GetItemText(i, 7).toStdString();
            const std::string kept = "（上次 " + std::string(row.findtime) + "）";
            givenUp += time == "本次未能检测" + kept;
            notReached += time == "本次未查询" + kept;
            EXPECT_TRUE(IsGrey(*monitor.List(), i)) << fault.what;
            EXPECT_NE(monitor.List()->GetItemText(i, 2).toStdString(), "") << fault.what;
        }
        EXPECT_EQ(givenUp + notReached, kWords) << fault.what;
        // The reason goes with the keywords given up, or, when none was
        // (nothing answered for minutes), with those not reached.
        const std::string reason = std::string("（") + fault.reason + "）";
        std::string counts = "已查询 0 个";
        if (givenUp)
            counts += "，未能检测 " + std::to_string(givenUp) + " 个" + reason;
        if (notReached)
            counts += "，未查询 " + std::to_string(notReached) + " 个" + (givenUp ? "" : reason);
        const std::vector<std::string> pane = LogLines(fixture->log);
        EXPECT_TRUE(Contains(pane, std::string("任务中止，无法连接") + fault.engine + "：" + counts + "------种植牙")) << fault.what;
        if (fault.failure == searchsim::Failure::Stall) {
            EXPECT_TRUE(Contains(pane, silence));
            EXPECT_NE(FileText(GetLogPath()).find("\t" + silence + "\r\n"), std::string::npos);
        }
        ASSERT_EQ(boxes.Calls().size(), boxesBefore + 1) << fault.what;
        EXPECT_EQ(codepage::WideToUtf8(boxes.Calls().back().text),
                  std::string("查询“种植牙”已停止：无法连接") + fault.engine + "。\n" + counts +
                      "。\n本次未能检测和未查询的关键词保留上次的结果。")
            << fault.what;
        EXPECT_EQ(boxes.Calls().back().owner, fixture->monitor.data()) << fault.what;
        if (fault.failure != searchsim::Failure::None)
            sim.ClearFault(fault.pattern);
    }
    CloseLog();
    unsetenv("VORN_DATA_DIR");
}

// Stopped or closed while every keyword in progress has its ranks but not
// yet its fingerprints, the monitor stores nothing of them: each keeps the
// record of its last whole check.
TEST_F(ServedMonitor, AStopOrCloseMidwayKeepsEachKeywordsRecordWhole)
{
    const auto before = StoredResults(fixture->db);
    sim.SetFault(BaiduLinks(), {.failure = searchsim::Failure::Stall});  // the fingerprint search hangs
    for (const bool close : {false, true}) {
        const int hits = sim.Hits(BaiduLinks());
        Start();
        ASSERT_TRUE(PumpUntil([&] { return sim.Hits(BaiduLinks()) >= hits + 4; }));  // ranked, searching pages
        if (close) {
            ASSERT_TRUE(fixture->CloseMonitor());
        } else {
            fixture->monitor->StopQuery();
            ASSERT_TRUE(fixture->WaitForReloadAfterRun());
        }
        // A close tells the run's counts as a stop does.
        EXPECT_TRUE(Contains(LogLines(fixture->log), "任务已停止：已查询 0 个，未查询 12 个------种植牙"))
            << (close ? "closed" : "stopped");
        EXPECT_EQ(StoredResults(fixture->db), before) << (close ? "closed" : "stopped");
    }
}

TEST_F(Monitor, RealEngineRunAgainstTheSearchServer)
{
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    searchsim::Demo demo = searchsim::MakeDemo(today);
    searchsim::SearchSim sim(std::move(demo.scenario));
    setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
    const std::vector<std::string> words(demo.organisation.keywords.begin(), demo.organisation.keywords.begin() + 3);

    IGetWordInfo* engine = nullptr;
    fixture = std::make_unique<MonitorFixture>(*env, words, [&] { return engine = CreateGetWordInfo(); });
    ASSERT_TRUE(fixture->Open());
    std::string domains;
    for (const std::string& domain : demo.organisation.domains)
        domains += domain + "\n";
    fixture->Start(domains, demo.organisation.fingerprints);
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());

    auto text = [&](bool (IGetWordInfo::*getter)(int, IString*), int id) {
        MYSTRING_QV::CMyString out;
        (engine->*getter)(id, &out);
        return Utf8(out);
    };
    for (int id = 1; id <= 3; ++id) {
        const auto row = fixture->db.Rows("select infofingerprint, infofingerprint360, naturalrank, promrank, "
                                          "findtime from word where wordid=" + std::to_string(id))[0];
        const std::string trace = text(&IGetWordInfo::GetInfoTrace, id);
        EXPECT_EQ(row[0], trace.empty() ? "-" : trace) << id;
        EXPECT_EQ(row[1], text(&IGetWordInfo::GetInfoTrace360, id));
        EXPECT_EQ(row[2], text(&IGetWordInfo::GetNaturalRank, id));
        EXPECT_EQ(row[3], text(&IGetWordInfo::GetContestRank, id));
        EXPECT_EQ(row[4], text(&IGetWordInfo::GetSearchTime, id));
        EXPECT_FALSE(row[4].empty());

        std::vector<std::vector<std::string>> urls;
        IEnumPtr* rows = engine->GetUrls(id);
        for (; rows && !rows->IsEnd(); rows->MoveNext())
            urls.push_back({Utf8(rows->GetField(1)), Utf8(rows->GetField(2)), Utf8(rows->GetField(4)),
                            std::to_string(std::atoi(rows->GetField(6)))});  // stored as a number
        if (rows)
            rows->Release();
        std::sort(urls.begin(), urls.end());
        auto stored = fixture->db.Rows("select rankposition, grade, rawurl, havefingerprint from urls where wordid=" +
                                       std::to_string(id));
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, urls) << id;
        EXPECT_FALSE(stored.empty());

        const int at = PositionOf(*fixture->monitor, id);
        EXPECT_EQ(fixture->monitor->List()->GetItemText(at, 4).toStdString(), row[2]);
        EXPECT_EQ(fixture->monitor->List()->GetItemText(at, 1).toStdString(), words[size_t(id - 1)]);
    }

    CSkinListCtrl* list = fixture->monitor->List();
    QTest::mouseClick(list->Header()->viewport(), Qt::LeftButton, {},
                      {list->Header()->sectionViewportPosition(4) + 20, 10});  // ranks ascending, under ▲
    ASSERT_TRUE(PumpUntil([&] { return fixture->monitor->Model().SortCode() == 4; }));
    list->selectRow(1);
    QTest::qWait(50);
    const QImage shot = fixture->monitor->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/keyword-monitor.png")));
    fixture.reset();
    unsetenv("VORN_RESOLVE");
}

} // namespace
