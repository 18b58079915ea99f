// The competitor loads and the competitor view against the demo data in a
// scratch database, through the real tunnel.
#include "CompetitorAnalysisFrame.h"
#include "CompetitorJobs.h"
#include "Messages.h"
#include "Session.h"
#include "SkinListCtrl.h"
#include "StackDataTest.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

namespace {

constexpr int kLimitMs = 30000;  // only catches a hang

// The loads' statements, as the server lists them while they run.
const char kCountStatement[] = "select domain, count(domain)";
const char kRowsStatement[] = "select word.wordid, word.wordname, urls.rankposition";

// A window that keeps what is posted to it with a payload of T.
template <class T>
class PayloadSink {
public:
    struct Answer {
        unsigned int id;
        WPARAM wParam;
        LPARAM lParam;
        T value;
    };

    PayloadSink()
        : port_(new MessagePort(&owner_, [this](Message& message) {
              T* value = message.Payload<T>();
              answers.push_back({message.id, message.wParam, message.lParam, value ? std::move(*value) : T()});
              return LRESULT{0};
          }))
    {
    }
    HWND Handle() const { return port_->Handle(); }
    bool WaitFor(size_t count)
    {
        return QTest::qWaitFor([&] { return answers.size() >= count; }, kLimitMs);
    }

    std::vector<Answer> answers;

private:
    QObject owner_;
    MessagePort* port_;
};

using CountsSink = PayloadSink<std::vector<DomainCount>>;
using RowsSink = PayloadSink<std::vector<CompetitorRow>>;

std::map<std::string, int> AsMap(const std::vector<DomainCount>& counts)
{
    std::map<std::string, int> map;
    for (const DomainCount& count : counts)
        map[count.domain] = count.num;
    return map;
}

std::string Shown(const CSkinListCtrl& list, int row, int column)
{
    return list.GetItemText(row, column).toStdString();
}

class Competitor : public StackDataTest {
protected:
    void SetUp() override
    {
        StackDataTest::SetUp();
        if (!db)
            return;
        db->LoadDemo();
        std::string why;
        env = StackEnv::Load(&why);
    }
    void UseDatabase(const std::string& name)
    {
        SetDbAccount(env->Get("VORN_MYSQL_USER").c_str(), env->Get("VORN_MYSQL_PASSWORD").c_str(), name.c_str());
    }

    const StackEnv* env = nullptr;

    CompetitorJobs jobs;
};

TEST_F(Competitor, DomainCountsOfTheDemoAreNaturalOrPromotionRankingsMostFirst)
{
    CountsSink main;
    ASSERT_TRUE(jobs.LoadDomainCounts(true, main.Handle(), 7));
    ASSERT_TRUE(main.WaitFor(1));
    ASSERT_TRUE(jobs.LoadDomainCounts(false, main.Handle(), 7));
    ASSERT_TRUE(main.WaitFor(2));
    for (const auto& answer : main.answers) {
        EXPECT_EQ(answer.id, WM_DOMAIN_STATS_LOADED);
        EXPECT_EQ(answer.wParam, 1u);
        EXPECT_EQ(answer.lParam, 7);
    }
    const auto& natural = main.answers[0].value;
    ASSERT_FALSE(natural.empty());
    EXPECT_EQ(natural.front().domain, "health.sohu.com");
    EXPECT_EQ(AsMap(natural), (std::map<std::string, int>{{"health.sohu.com", 2},
                                                          {"news.163.com", 1},
                                                          {"www.dentalcompare.example", 1},
                                                          {"www.homefit.example", 1},
                                                          {"www.smile-dental.example", 1}}));
    EXPECT_EQ(AsMap(main.answers[1].value), (std::map<std::string, int>{{"www.dentalcompare.example", 1},
                                                                        {"www.homefit.example", 1},
                                                                        {"www.smile-dental.example", 1},
                                                                        {"www.zxrival.example", 1}}));
}

// Starts refused while a count runs give no answer: with the first count
// held by a locked table, the others are refused, the held one answers
// once, and the count is free again when its answer arrives.
TEST_F(Competitor, OneDomainCountRunsAtATime)
{
    CountsSink main;
    db->Exec("lock tables urls write");
    ASSERT_TRUE(jobs.LoadDomainCounts(true, main.Handle(), 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return db->Running(kCountStatement) == 1; }, kLimitMs));
    for (int session = 2; session <= 5; ++session)
        EXPECT_FALSE(jobs.LoadDomainCounts(true, main.Handle(), session)) << session;
    EXPECT_TRUE(jobs.CountingDomains());
    db->Exec("unlock tables");
    ASSERT_TRUE(main.WaitFor(1));
    EXPECT_FALSE(jobs.CountingDomains());

    // The counts run one after the other: a refused start that ran anyway
    // would answer before this one.
    ASSERT_TRUE(jobs.LoadDomainCounts(true, main.Handle(), 6));
    ASSERT_TRUE(main.WaitFor(2));
    std::vector<LPARAM> sessions;
    for (const auto& answer : main.answers)
        sessions.push_back(answer.lParam);
    EXPECT_EQ(sessions, (std::vector<LPARAM>{1, 6}));
}

// The session's account changes at every sign-in: a load of a new session
// connects with it instead of going on with the last session's connection.
TEST_F(Competitor, ANewSessionNeverReadsThroughTheLastOnesConnection)
{
    CountsSink main;
    ASSERT_TRUE(jobs.LoadDomainCounts(true, main.Handle(), 1));
    ASSERT_TRUE(main.WaitFor(1));
    EXPECT_EQ(main.answers[0].wParam, 1u);

    UseDatabase(db->Name() + "_gone");
    ASSERT_TRUE(jobs.LoadDomainCounts(true, main.Handle(), 2));
    ASSERT_TRUE(main.WaitFor(2));
    EXPECT_EQ(main.answers[1].wParam, 0u);  // failed: the new account's database is not there
    EXPECT_EQ(main.answers[1].lParam, 2);
    EXPECT_TRUE(main.answers[1].value.empty());

    UseDatabase(db->Name());
    ASSERT_TRUE(jobs.LoadDomainCounts(false, main.Handle(), 3));
    ASSERT_TRUE(main.WaitFor(3));
    EXPECT_EQ(main.answers[2].wParam, 1u);
    EXPECT_EQ(main.answers[2].value.size(), 4u);
}

// Choices made while a load is held by a locked table are served once, with
// the last one.
TEST_F(Competitor, ABurstOfChoicesIsServedWithTheLastOne)
{
    RowsSink view;
    const char* const chosen[] = {"health.sohu.com", "news.163.com", "health.sohu.com", "www.homefit.example",
                                  "www.dentalcompare.example"};
    db->Exec("lock tables urls write");
    jobs.LoadDomainRows(chosen[0], true, view.Handle(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return db->Running(kRowsStatement) == 1; }, kLimitMs));
    for (const char* domain : chosen)
        jobs.LoadDomainRows(domain, true, view.Handle(), 1);
    db->Exec("unlock tables");
    ASSERT_TRUE(view.WaitFor(2));

    // The loads run one after the other: a choice served besides would
    // answer before this one.
    jobs.LoadDomainRows("www.zxrival.example", false, view.Handle(), 1);
    ASSERT_TRUE(view.WaitFor(3));
    std::vector<std::string> served;
    for (const auto& answer : view.answers) {
        ASSERT_FALSE(answer.value.empty());
        served.push_back(answer.value.front().domain);
    }
    EXPECT_EQ(served, (std::vector<std::string>{chosen[0], chosen[4], "www.zxrival.example"}));
    EXPECT_EQ(view.answers[1].value.size(), 1u);
    EXPECT_EQ(view.answers[1].wParam, 1u);
}

// Rows chosen while no view is open go nowhere; the loader serves the next
// choice all the same.
TEST_F(Competitor, TheLoaderGoesOnAfterALoadWithNoViewOpen)
{
    HWND closed = kNoWindow;
    {
        RowsSink gone;
        closed = gone.Handle();
    }
    jobs.LoadDomainRows("health.sohu.com", true, closed, 1);
    RowsSink view;
    jobs.LoadDomainRows("www.zxrival.example", false, view.Handle(), 1);
    ASSERT_TRUE(view.WaitFor(1));
    EXPECT_EQ(view.answers[0].wParam, 0u);
    ASSERT_EQ(view.answers[0].value.size(), 1u);
    EXPECT_EQ(view.answers[0].value[0].rankposition, "3");
}

TEST_F(Competitor, TheViewShowsSortsAndCopiesTheRowsOfTheChosenDomain)
{
    PayloadSink<int> main;
    QPointer<CCompetitorAnalysisFrame> frame = CCompetitorAnalysisFrame::Create(main.Handle());
    ASSERT_TRUE(frame);
    frame->SetFrameTitle(QStringLiteral("推广关键词"));
    frame->resize(820, 260);
    frame->show();
    CSkinListCtrl& list = *frame->List();
    EXPECT_EQ(list.ControlId(), CSkinListCtrl::kCompetitorList);

    jobs.LoadDomainRows("health.sohu.com", true, frame->Handle(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ResultCount() == 2; }, kLimitMs));
    PostMessage(frame->Handle(), WM_LIST_SORT, 13);  // places, descending
    QCoreApplication::sendPostedEvents();
    const std::vector<std::vector<std::string>> expected = {
        {"1", "隐形牙齿矫正费用", "自然排名", "3", "自然排名", "2014-05-06 09:14:11"},
        {"2", "上海种植牙哪家好", "自然排名", "2", "自然排名", "2014-05-06 09:12:40"},
    };
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < CompetitorModel::kColumns; ++column)
            EXPECT_EQ(Shown(list, row, column), expected[size_t(row)][size_t(column)]) << row << "," << column;

    PostMessage(frame->Handle(), WM_LIST_SELECT_ALL);
    PostMessage(frame->Handle(), WM_LIST_COPY);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "隐形牙齿矫正费用\r\n上海种植牙哪家好");
    EXPECT_TRUE(frame->HasSelection());

    // The selection follows its rows through a re-sort.
    list.clearSelection();
    list.selectRow(1);
    PostMessage(frame->Handle(), WM_LIST_SORT, 3);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(list.SelectedRows(), std::vector<int>{0});
    PostMessage(frame->Handle(), WM_LIST_COPY);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "上海种植牙哪家好");

    // Promotion rankings, in the remembered order; a new load selects nothing.
    jobs.LoadDomainRows("www.dentalcompare.example", false, frame->Handle(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ResultCount() == 1; }, kLimitMs));
    EXPECT_EQ(Shown(list, 0, 1), "隐形牙齿矫正费用");
    EXPECT_EQ(Shown(list, 0, 2), "左侧");
    EXPECT_EQ(Shown(list, 0, 3), "1");
    EXPECT_EQ(Shown(list, 0, 4), "推广排名");
    EXPECT_FALSE(frame->HasSelection());
    PostMessage(frame->Handle(), WM_LIST_COPY);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());

    frame->ClearRows();
    EXPECT_EQ(list.GetItemCount(), 0);

    jobs.LoadDomainRows("health.sohu.com", true, frame->Handle(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ResultCount() == 2; }, kLimitMs));
    list.selectRow(1);
    QTest::qWait(50);
    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/competitor-view.png")));

    const auto closedFrame = LPARAM(frame->Handle());
    main.answers.clear();
    frame->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }, kLimitMs));
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(main.answers.empty());
    EXPECT_EQ(main.answers.back().id, WM_COMPETITOR_FRAME_CLOSED);
    EXPECT_EQ(main.answers.back().lParam, closedFrame);
}

} // namespace
