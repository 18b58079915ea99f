// The domain list and the competitor view on the main frame, against the
// demo data in a scratch database: "查看平台", the list's sorts, a click on a
// domain, and what a session reset leaves of them.
#include "ArrivalCount.h"
#include "CodePage.h"
#include "CompetitorAnalysisFrame.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "OutputWnd.h"
#include "OnPrivateStack.h"
#include "ScratchDatabase.h"
#include "SignInFixtures.h"
#include "SkinHeaderCtrl.h"
#include "SkinListCtrl.h"
#include "StackEnv.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Texts(const CSkinListCtrl& list, int columns)
{
    Rows rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::vector<std::string>& cells = rows.emplace_back();
        for (int column = 0; column < columns; ++column)
            cells.push_back(list.GetItemText(row, column).toStdString());
    }
    return rows;
}

// Column `column` of every row, in display order.
std::vector<std::string> Column(const CSkinListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).toStdString());
    return texts;
}

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

const Rows kNaturalByDomain = {
    {"1", "health.sohu.com", "2"},
    {"2", "news.163.com", "1"},
    {"3", "www.dentalcompare.example", "1"},
    {"4", "www.homefit.example", "1"},
    {"5", "www.smile-dental.example", "1"},
};

class CompetitorPaneStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_STACK(env);
        Open(env);
    }
    // The main frame, signed in, on the demo data in a scratch database of
    // `stack`.
    void Open(const StackEnv& stack)
    {
        db = std::make_unique<ScratchDatabase>(stack);
        db->LoadDemo();
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
        SendMessage(frame->Handle(), WM_INIT_LAYOUT);
        frame->resize(1280, 800);
        frame->show();
        frame->SetSignedIn(true, false);
    }
    void TearDown() override
    {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CSkinListCtrl& DomainList() const { return *frame->DomainList(); }
    void Command(unsigned int id)
    {
        QAction* action = frame->Ribbon()->Action(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    // "查看平台", until the list shows `rows` domains.
    bool CountDomains(int rows)
    {
        Command(34199);
        return PumpUntil([&] { return DomainList().GetItemCount() == rows; });
    }
    void Sort(int code)
    {
        PostMessage(frame->Handle(), WM_LIST_SORT, WPARAM(code));
        QCoreApplication::sendPostedEvents();
    }
    CCompetitorAnalysisFrame* View() const
    {
        return dynamic_cast<CCompetitorAnalysisFrame*>(frame->MdiArea()->activeSubWindow());
    }
    // Waits until the view shows these keywords (any order).
    bool ViewShows(const std::vector<std::string>& keywords)
    {
        return PumpUntil([&] { return View() && Sorted(Column(*View()->List(), 1)) == Sorted(keywords); });
    }
    void ShowDomainList()
    {
        frame->NavigationBar()->ChoosePage(1);
        QTest::qWait(20);
    }
    // Clicks the row of the shown domain list as a user does; nothing
    // posted is handled meanwhile.
    void QuickClick(int row)
    {
        const QRect cell = DomainList().visualRect(DomainList().model()->index(row, 1));
        QTest::mouseClick(DomainList().viewport(), Qt::LeftButton, {}, cell.center());
    }
    void Click(int row)
    {
        ShowDomainList();
        QuickClick(row);
    }

    MessageBoxRecorder boxes;
    std::unique_ptr<ScratchDatabase> db;
    CVornApp app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(CompetitorPaneStack, ViewPlatformsCountsTheRankingsOfTheChosenModePerDomain)
{
    EXPECT_EQ(DomainList().GetItemCount(), 0) << "nothing until the user asks";
    ASSERT_TRUE(CountDomains(5));
    Sort(1);
    EXPECT_EQ(Texts(DomainList(), 3), kNaturalByDomain);

    Command(34115);  // promotion rankings
    ASSERT_TRUE(CountDomains(4));
    EXPECT_EQ(Texts(DomainList(), 3), (Rows{{"1", "www.dentalcompare.example", "1"},
                                            {"2", "www.homefit.example", "1"},
                                            {"3", "www.smile-dental.example", "1"},
                                            {"4", "www.zxrival.example", "1"}}))
        << "a load keeps the list's sort";
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(CompetitorPaneStack, HeaderCodesSortByDomainOrCountAndOthersKeepTheOrder)
{
    ASSERT_TRUE(CountDomains(5));
    Sort(1);
    ASSERT_EQ(Texts(DomainList(), 3), kNaturalByDomain);
    Sort(11);
    EXPECT_EQ(Column(DomainList(), 1),
              (std::vector<std::string>{"www.smile-dental.example", "www.homefit.example", "www.dentalcompare.example",
                                        "news.163.com", "health.sohu.com"}));
    EXPECT_EQ(Column(DomainList(), 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    const auto descending = Column(DomainList(), 1);
    Sort(3);
    EXPECT_EQ(Column(DomainList(), 1), descending);
    EXPECT_EQ(DomainList().GetItemCount(), 5);
    Sort(12);
    EXPECT_EQ(DomainList().GetItemText(0, 1), "health.sohu.com");
    Sort(2);
    EXPECT_EQ(DomainList().GetItemText(4, 1), "health.sohu.com");
}

TEST_F(CompetitorPaneStack, AClickedDomainShowsItsRowsOfTheRankModeInTheCompetitorView)
{
    ASSERT_TRUE(CountDomains(5));
    Sort(1);
    Click(0);  // health.sohu.com
    ASSERT_TRUE(ViewShows({"上海种植牙哪家好", "隐形牙齿矫正费用"}));
    EXPECT_EQ(View()->windowTitle(), "推广关键词");
    EXPECT_EQ(View()->List()->GetItemText(0, 4), "自然排名");
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 3);

    // Promotion rankings: a new count empties the view, a click fills it.
    Command(34115);
    ASSERT_TRUE(CountDomains(4));
    ASSERT_TRUE(PumpUntil([&] { return View() && View()->ResultCount() == 0; }));
    Click(3);  // www.zxrival.example
    ASSERT_TRUE(ViewShows({"小户型装修效果图"}));
    EXPECT_EQ(View()->List()->GetItemText(0, 3), "1");
    EXPECT_EQ(View()->List()->GetItemText(0, 4), "推广排名");
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1) << "one competitor view";
    EXPECT_TRUE(boxes.Calls().empty());
}

// Quick clicks while the first click's load is held by a locked table are
// served by one load, with the domain clicked last.
TEST_F(CompetitorPaneStack, QuickClicksEndWithTheLastDomainsRows)
{
    ASSERT_TRUE(CountDomains(5));
    Sort(1);
    ShowDomainList();
    ArrivalCount loads(WM_COMPETITOR_ROWS_LOADED);
    db->Exec("lock tables urls write");
    QuickClick(0);  // health.sohu.com
    ASSERT_TRUE(PumpUntil([&] { return db->Running("select word.wordid, word.wordname") == 1; }));
    for (int row : {1, 0, 4, 3})
        QuickClick(row);
    db->Exec("unlock tables");
    ASSERT_TRUE(ViewShows({"苏州装修公司排名"}));  // www.homefit.example

    // The loads run one after the other: a click served besides would
    // answer before this one.
    QuickClick(1);  // news.163.com
    ASSERT_TRUE(ViewShows({"上海种植牙哪家好"}));
    EXPECT_EQ(loads.count, 3);
}

// A click loads the domain it hit, also when a re-sort is handled between
// the click and its message.
TEST_F(CompetitorPaneStack, AClickLoadsItsDomainWhenTheRowsMoveBeforeItIsHandled)
{
    ASSERT_TRUE(CountDomains(5));
    Sort(1);
    ShowDomainList();
    PostMessage(frame->Handle(), WM_LIST_SORT, 11);  // by domain, descending
    QuickClick(0);  // health.sohu.com
    ASSERT_TRUE(ViewShows({"上海种植牙哪家好", "隐形牙齿矫正费用"}));
    EXPECT_EQ(DomainList().GetItemText(4, 1), "health.sohu.com");
    EXPECT_EQ(DomainList().SelectedRows(), std::vector<int>{4});
}

// A reset empties the list and closes the view; a count started before it
// arrives after it and is dropped, and rows asked for go nowhere.
TEST_F(CompetitorPaneStack, AResetEmptiesTheListAndDropsWhatTheOldSessionAskedFor)
{
    ASSERT_TRUE(CountDomains(5));
    Click(0);
    QCoreApplication::sendPostedEvents();
    QPointer<CCompetitorAnalysisFrame> view = View();
    ASSERT_TRUE(view);

    ArrivalCount counts(WM_DOMAIN_STATS_LOADED);
    Command(34199);
    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    EXPECT_EQ(DomainList().GetItemCount(), 0);
    ASSERT_TRUE(PumpUntil([&] { return counts.count == 1 && view.isNull(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(DomainList().GetItemCount(), 0);
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());

    // The next session counts afresh.
    frame->SetSignedIn(true, false);
    ASSERT_TRUE(CountDomains(5));
}

// A reset forgets the list's sort: the next session's counts come in load
// order (most rankings first), no header arrow claims another, and the
// first header click sorts ascending again.
TEST_F(CompetitorPaneStack, AResetForgetsTheListsSort)
{
    ASSERT_TRUE(CountDomains(5));
    ShowDomainList();
    CSkinHeaderCtrl* header = DomainList().Header();
    const auto clickHeader = [&](int column) {
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        QCoreApplication::sendPostedEvents();
    };
    clickHeader(2);
    ASSERT_EQ(DomainList().GetItemText(4, 1), "health.sohu.com") << "the click sorts by count, ascending";
    ASSERT_EQ(header->ArrowOf(2), CSkinHeaderCtrl::kArrowUp);

    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    EXPECT_EQ(header->ArrowOf(2), CSkinHeaderCtrl::kNoArrow);
    frame->SetSignedIn(true, false);
    ASSERT_TRUE(CountDomains(5));
    EXPECT_EQ(Column(DomainList(), 2), (std::vector<std::string>{"2", "1", "1", "1", "1"}));
    EXPECT_EQ(DomainList().GetItemText(0, 1), "health.sohu.com");

    clickHeader(1);
    EXPECT_EQ(Column(DomainList(), 1), Sorted(Column(DomainList(), 1))) << "the first click sorts by domain, ascending";
    EXPECT_EQ(header->ArrowOf(1), CSkinHeaderCtrl::kArrowUp);
}

// On a MariaDB of the test's own, which it stops: the loads fail, and say
// so, instead of showing nothing as if no domain ranked, or the last
// domain's keywords under the domain selected now.
class CompetitorPaneOutage : public OnPrivateStack<CompetitorPaneStack> {
protected:
    // The log pane's lines that tell a failure.
    std::vector<std::string> FailureLines() const
    {
        std::vector<std::string> lines;
        const QListWidget* pane = frame->LogPane()->List();
        for (int row = 0; row < pane->count(); ++row)
            if (pane->item(row)->text().contains(QStringLiteral("失败------")))
                lines.push_back(pane->item(row)->text().toStdString());
        return lines;
    }
    // The lines of the log files that hold `text`.
    static int LogFileLines(const std::wstring& text)
    {
        const std::string wanted = codepage::WideToUtf8(text);
        int count = 0;
        const std::filesystem::path folder = std::filesystem::path(qgetenv("VORN_DATA_DIR").toStdString()) / "log";
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(file.path());
            for (std::string line; std::getline(in, line);)
                count += line.find(wanted) != std::string::npos;
        }
        return count;
    }
};

TEST_F(CompetitorPaneOutage, AFailedLoadIsToldAndLeavesNoOtherDomainsRows)
{
    ASSERT_TRUE(CountDomains(5));
    Sort(1);
    Click(0);  // health.sohu.com
    ASSERT_TRUE(ViewShows({"上海种植牙哪家好", "隐形牙齿矫正费用"}));

    stack->StopMariaDb();
    Click(3);  // www.homefit.example
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(View()->ResultCount(), 0) << "the rows of the domain before go at once";
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, 90000));
    EXPECT_EQ(DomainList().SelectedRows(), std::vector<int>{3});
    EXPECT_EQ(View()->ResultCount(), 0);
    EXPECT_EQ(View()->List()->GetItemCount(), 0);
    const std::wstring told = boxes.Calls()[0].text;
    const std::wstring what = L"加载“www.homefit.example”的推广关键词失败：\n";
    ASSERT_EQ(told.rfind(what, 0), 0u) << QString::fromStdWString(told).toStdString();
    EXPECT_GT(told.size(), what.size()) << "the reason follows";
    ASSERT_TRUE(PumpUntil([&] { return FailureLines().size() == 1; }));
    EXPECT_EQ(FailureLines()[0].rfind("加载“www.homefit.example”的推广关键词失败------", 0), 0u);
    EXPECT_EQ(LogFileLines(L"加载“www.homefit.example”的推广关键词失败------"), 1) << "once in the log file too";

    // The emptied view with the box the user was shown over it, for people
    // to look at.
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1360, 820);
    QTest::qWait(50);
    QImage shot = frame->grab().toImage();
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdWString(boxes.Calls()[0].caption),
                    QString::fromStdWString(told), QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.show();
    QTest::qWait(50);
    const QImage shown = box.grab().toImage();
    QPainter(&shot).drawImage((shot.width() - shown.width()) / 2, (shot.height() - shown.height()) / 2, shown);
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/competitor-load-failed.png")));

    // "查看平台": the list empties, and says why.
    Command(34199);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() == 2; }, 90000));
    EXPECT_EQ(DomainList().GetItemCount(), 0);
    EXPECT_EQ(boxes.Calls()[1].text.rfind(L"加载平台列表失败：\n", 0), 0u);
    ASSERT_TRUE(PumpUntil([&] { return FailureLines().size() == 2; }));
    EXPECT_EQ(FailureLines()[1].rfind("加载平台列表失败------", 0), 0u);
    EXPECT_EQ(LogFileLines(L"加载平台列表失败------"), 1);

    // The database back, the same click shows that domain's rows.
    stack->StartMariaDb();
    ASSERT_TRUE(CountDomains(5));
    Click(3);
    ASSERT_TRUE(ViewShows({"苏州装修公司排名"}));
}

// The main window with the counted domains and a domain's rows, for people
// to look at (build folder: artefacts/competitor-main-window.png).
TEST_F(CompetitorPaneStack, Screenshot)
{
    ASSERT_TRUE(CountDomains(5));
    Sort(12);
    frame->Ribbon()->SetActiveCategory(3);
    QCoreApplication::sendPostedEvents();
    Click(0);
    ASSERT_TRUE(ViewShows({"上海种植牙哪家好", "隐形牙齿矫正费用"}));
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1360, 820);
    QTest::qWait(50);
    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VORN_ARTEFACT_DIR "/competitor-main-window.png")));
}

} // namespace
