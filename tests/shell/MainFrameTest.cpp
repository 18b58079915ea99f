/*
 * Drives the main frame through Qt to check how it reacts to the ribbon, the navigation bar, MDI
 * child windows, the log pane and the category pane. Each test gets a fresh CMainFrame: it is
 * created, sent WM_INIT_LAYOUT, shown, and has its queued events pumped, and it is destroyed and
 * pumped again afterwards. Child windows come from factories registered on the app through
 * Template, so tests can count how many the frame asked for and keep a QPointer to the last one.
 * Most checks depend on pumping, because many reactions travel as posted messages rather than
 * direct calls.
 */
#include "CategoryWnd.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "MessageSink.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "OutputWnd.h"
#include "SkinListCtrl.h"
#include "ToolBarForCombox.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <cstring>
#include <thread>

namespace {

// Polls `done`, handling events for at most 10 ms at a time, until it holds or 10000 ms have
// passed. It then asks once more, so a condition that comes true during the last pass still
// counts.
template <class Done>
bool PumpUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs three rounds because handling one posted event can post another, such as an activation that
// leads to a category change. DeferredDelete is sent explicitly so that objects queued with
// deleteLater are gone before the test checks.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A child window that counts how it was stopped.
class ChildFrame : public CVornChildFrame {
public:
    using CVornChildFrame::CVornChildFrame;
    // These overrides return the public fields below, so a test sets the running, selection and
    // result state directly instead of running a real check.
    bool IsRunning() const override { return running; }
    bool HasSelection() const override { return selection; }
    int ResultCount() const override { return results; }
    void Shutdown() override
    {
        // The counter is shared, so the test can still read it after the frame has been deleted
        // (see ClosingStopsEveryOpenMonitor).
        ++*shutdowns;
        CVornChildFrame::Shutdown();
    }
    bool running = false;
    bool selection = false;
    int results = 0;
    // Starts at 0; each Shutdown call adds one.
    std::shared_ptr<int> shutdowns = std::make_shared<int>(0);
};

// A child window that lives at one address whenever it is free, as a window
// made right after another one went may: the heap hands back the block just
// freed.
class SameAddressFrame : public CVornChildFrame {
public:
    using CVornChildFrame::CVornChildFrame;
    // Class-specific allocation: the first live instance gets the static block below, so a frame
    // created right after one is deleted lands at the same address.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

// The one reusable block, plus the flag that says whether a live frame holds it.
alignas(SameAddressFrame) unsigned char sameAddress[sizeof(SameAddressFrame)];
bool sameAddressTaken = false;

void* SameAddressFrame::operator new(std::size_t size)
{
    // A second live frame, or a request larger than the block, falls back to the global heap.
    if (sameAddressTaken || size > sizeof sameAddress)
        return ::operator new(size);
    sameAddressTaken = true;
    return sameAddress;
}

void SameAddressFrame::operator delete(void* block)
{
    // Only the static block is released by clearing the flag; every other block goes back to the
    // global heap.
    if (block == sameAddress)
        sameAddressTaken = false;
    else
        ::operator delete(block);
}

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OnCreate must succeed before the layout message can build anything.
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
        // Sent synchronously, so the layout exists before the frame is resized and shown.
        SendMessage(frame->Handle(), WM_INIT_LAYOUT);
        frame->resize(1280, 800);
        frame->show();
        Pump();
    }
    void TearDown() override
    {
        // The frame is destroyed before pumping, so deletions it queues run before the next test.
        frame.reset();
        Pump();
    }

    // A factory for one kind of child window that counts what it made.
    void Template(ChildKind kind, int* made, QPointer<ChildFrame>* last = nullptr)
    {
        // The lambda captures the pointers by value; they point at the test's locals, which
        // outlive the frame's use of the factory. Children are built with close message 0.
        app.Templates().Set(kind, [=](HWND mainFrame) {
            ++*made;
            auto* child = new ChildFrame(mainFrame, 0);
            // A QPointer becomes null once the child is deleted, so a test can tell whether the
            // window still exists.
            if (last)
                *last = child;
            return child;
        });
    }
    void SignIn(bool administrator = true)
    {
        // Pumping lets the ribbon apply the visibility that goes with the sign-in.
        frame->SetSignedIn(true, administrator);
        Pump();
    }
    QAction* Command(unsigned int id) { return frame->Ribbon()->Action(id); }
    // Clicks the category's tab as the user does.
    void ClickTab(int category)
    {
        // Categories are numbered from 1 and tabs from 0, so category n is tab n-1. The mouse
        // click takes the same path a user's click does.
        auto* tabs = frame->Ribbon()->findChild<QTabBar*>(QStringLiteral("RibbonTabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(category - 1).center());
    }

    CVornApp app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrame, StartsWithTheHiddenCategoriesAndCaptionBarOfTheLayout)
{
    CMyRibbonBar* ribbon = frame->Ribbon();
    EXPECT_EQ(ribbon->ActiveCategory(), 1);
    for (int category = 1; category <= 4; ++category)
        EXPECT_TRUE(ribbon->IsCategoryVisible(category)) << category;
    EXPECT_FALSE(ribbon->IsCategoryVisible(5));
    EXPECT_FALSE(ribbon->IsCategoryVisible(6));
    EXPECT_TRUE(frame->CaptionBar()->isHidden());
    EXPECT_FALSE(frame->LogDock()->isHidden());
    EXPECT_EQ(frame->LogDock()->windowTitle(), "输出");
    EXPECT_EQ(frame->NavigationDock()->windowTitle(), "快捷方式");
    EXPECT_EQ(frame->NavigationBar()->PageLabel(0), "分类列表");
    EXPECT_EQ(frame->NavigationBar()->PageLabel(1), "推广分析");
    EXPECT_EQ(frame->DomainList()->model()->headerData(1, Qt::Horizontal).toString(), "域名");
    EXPECT_EQ(frame->DomainList()->model()->headerData(2, Qt::Horizontal).toString(), "总数");
    EXPECT_EQ(frame->windowTitle(), "Telmar外推管理平台 Ver:1.1.7");
}

TEST_F(MainFrame, ProjectAndAccountCategoriesAreShownToAnAdministratorOnly)
{
    SignIn(false);
    EXPECT_FALSE(frame->Ribbon()->IsCategoryVisible(6));
    EXPECT_FALSE(frame->Ribbon()->IsCategoryVisible(5));
    SignIn(true);
    EXPECT_TRUE(frame->Ribbon()->IsCategoryVisible(6));
    EXPECT_TRUE(frame->Ribbon()->IsCategoryVisible(5));
    // Checked without pumping: signing out hides both categories at once, even with the
    // administrator flag still passed.
    frame->SetSignedIn(false, true);
    EXPECT_FALSE(frame->Ribbon()->IsCategoryVisible(6));
    EXPECT_FALSE(frame->Ribbon()->IsCategoryVisible(5));
}

TEST_F(MainFrame, BeforeSignInTheRibbonOffersOnlyHelpAndNavigationChangesNothing)
{
    // The help commands need the maker's site; without it none is enabled.
    for (const bool site : {true, false}) {
        // The loop ends with the variable unset, so later tests run without the site.
        if (site)
            setenv("VORN_SITE_URL", "http://www.maker.example", 1);
        else
            unsetenv("VORN_SITE_URL");
        frame->UpdateCommandUI();
        for (unsigned int id : frame->Ribbon()->CommandIds()) {
            // Only ids from 31111 to 34199 are checked, apart from the two rank boxes (34114,
            // 34115), which RankBoxesBothToggleTheMode covers.
            if (id < 31111 || id > 34199 || id == 34114 || id == 34115)
                continue;
            // A command is enabled only when the site is set and its id lies between 32899 and
            // 32903.
            EXPECT_EQ(Command(id)->isEnabled(), site && id >= 32899 && id <= 32903) << id << " site " << site;
        }
    }
    int made = 0;
    Template(ChildKind::CompetitorView, &made);
    // Before sign-in, neither the navigation page nor category 3 creates a window, and the ribbon
    // stays on 1.
    frame->NavigationBar()->ChoosePage(1);
    frame->Ribbon()->SetActiveCategory(3);
    Pump();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(frame->RibbonCategory(), 1);
    EXPECT_FALSE(frame->LogDock()->isHidden());
}

TEST_F(MainFrame, RibbonTellsItsOwnerAlsoOfARefusedCategory)
{
    MessageSink owner;
    frame->Ribbon()->SetOwner(owner.Handle());
    EXPECT_TRUE(frame->Ribbon()->SetActiveCategory(5));  // hidden: refused, still told
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 1);
    EXPECT_EQ(owner.Take(), (std::vector<MessageSink::Record>{{WM_RIBBON_CATEGORY_CHANGED, 5, 0}}));
}

TEST_F(MainFrame, MediaCategoryOpensTheCompetitorViewOnceAndShowsTheDomainList)
{
    SignIn();
    int made = 0;
    Template(ChildKind::CompetitorView, &made);
    frame->Ribbon()->SetActiveCategory(3);
    Pump();
    // The first visit to category 3 makes the view, moves the navigation bar to page 1 and hides
    // the log dock.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(frame->RibbonCategory(), 3);
    EXPECT_EQ(frame->NavigationBar()->ActivePage(), 1);
    EXPECT_TRUE(frame->LogDock()->isHidden());
    ASSERT_NE(frame->MdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow()->windowTitle(), "推广关键词");

    frame->Ribbon()->SetActiveCategory(1);
    Pump();
    EXPECT_EQ(frame->NavigationBar()->ActivePage(), 0);
    frame->Ribbon()->SetActiveCategory(3);
    Pump();
    EXPECT_EQ(made, 1) << "an open single-instance window is brought to the front";
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
}

TEST_F(MainFrame, AClosedWindowIsForgottenAndOpenedAnew)
{
    SignIn();
    int made = 0;
    QPointer<ChildFrame> inclusion;
    Template(ChildKind::InclusionCheck, &made, &inclusion);
    frame->Ribbon()->SetActiveCategory(4);
    Pump();
    ASSERT_TRUE(inclusion);
    EXPECT_TRUE(frame->NavigationDock()->isHidden());
    // Closing must remove the window from the frame's records, otherwise returning to category 4
    // would only bring a dead window forward instead of making the second one.
    inclusion->close();
    Pump();
    frame->Ribbon()->SetActiveCategory(1);
    frame->Ribbon()->SetActiveCategory(4);
    Pump();
    EXPECT_EQ(made, 2);
}

// A window goes and a new one opens where it lived before the frame has
// heard of the close: the closed message names the old window alone, and
// the new one is kept (the competitor view, then a category's monitor).
TEST_F(MainFrame, AWindowMadeWhereAClosedOneLivedIsKept)
{
    SignIn();
    int made = 0;
    // Each view is a SameAddressFrame that uses WM_COMPETITOR_FRAME_CLOSED as its close message.
    app.Templates().Set(ChildKind::CompetitorView, [&made](HWND mainFrame) {
        ++made;
        return new SameAddressFrame(mainFrame, WM_COMPETITOR_FRAME_CLOSED);
    });
    // SendMessage is handled synchronously, so the view exists as soon as it returns, without
    // pumping.
    const auto openView = [&] { SendMessage(frame->Handle(), WM_RIBBON_CATEGORY_CHANGED, 3); };
    openView();
    QMdiSubWindow* closing = frame->MdiArea()->activeSubWindow();
    ASSERT_NE(closing, nullptr);
    const auto address = reinterpret_cast<std::uintptr_t>(closing);
    // Deleted directly, and the view is reopened before any pump, so the closed message for the
    // old window is still queued when the new one is made.
    delete closing;
    openView();
    ASSERT_EQ(made, 2);
    QMdiSubWindow* view = frame->MdiArea()->activeSubWindow();
    // This is the precondition of the test: the new view must occupy the freed static block.
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(view), address);
    // Delivers the stale closed message. It must not remove the new view from the records, which
    // the next openView checks by making no third window.
    Pump();
    openView();
    EXPECT_EQ(made, 2) << "the open view came to the front";
    // Frees the static block again so the first monitor below can take it.
    delete view;
    Pump();

    CMyMFCShellTreeCtrl* tree = frame->CategoryPane()->Tree();
    const HTREEITEM root = tree->InsertItem("项目");
    const HTREEITEM first = tree->InsertItem("分类一", root);
    const HTREEITEM second = tree->InsertItem("分类二", root);
    frame->AddMonitor(first, new SameAddressFrame(frame->Handle(), WM_CATEGORY_FRAME_CLOSED));
    // The second monitor takes the block the first monitor just freed, and is registered under
    // another item before the closed message is handled.
    delete frame->MonitorOf(first);
    auto* monitor = new SameAddressFrame(frame->Handle(), WM_CATEGORY_FRAME_CLOSED);
    frame->AddMonitor(second, monitor);
    Pump();
    EXPECT_EQ(frame->MonitorOf(first), nullptr);
    EXPECT_EQ(frame->MonitorOf(second), monitor);
    delete monitor;
}

// The bar comes back only with a finished check's summary, which this
// window does not keep (InclusionCommandsTest shows it coming back): results
// alone bring back no empty bar.
TEST_F(MainFrame, InclusionCategoryShowsNoCaptionBarWithoutASummary)
{
    SignIn();
    int made = 0;
    QPointer<ChildFrame> inclusion;
    Template(ChildKind::InclusionCheck, &made, &inclusion);
    frame->Ribbon()->SetActiveCategory(4);
    Pump();
    EXPECT_TRUE(frame->CaptionBar()->isHidden()) << "no results yet";
    // Results alone do not bring the caption bar back, whether or not the tab is revisited.
    inclusion->results = 3;
    frame->Ribbon()->SetActiveCategory(1);
    Pump();
    frame->Ribbon()->SetActiveCategory(4);
    Pump();
    EXPECT_TRUE(frame->CaptionBar()->isHidden());
    // With results present, 32861 is enabled and 32862 is not.
    EXPECT_TRUE(Command(32861)->isEnabled());
    EXPECT_FALSE(Command(32862)->isEnabled());
}

TEST_F(MainFrame, NavigationPagesTheUserChoosesLeadTheRibbon)
{
    SignIn();
    // A page the user chooses moves the ribbon: page 1 to category 3, page 0 to category 2.
    frame->NavigationBar()->ChoosePage(1);
    Pump();
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 3);
    frame->NavigationBar()->ChoosePage(0);
    Pump();
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 2);
    // A page the program shows leads nothing.
    frame->NavigationBar()->SetActivePage(1);
    Pump();
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 2);
}

// One click on a tab shows that tab, whatever the last tab had opened and
// shown on the navigation bar.
TEST_F(MainFrame, AClickOnATabShowsThatTab)
{
    SignIn();
    int made = 0;
    Template(ChildKind::CompetitorView, &made);
    Template(ChildKind::InclusionCheck, &made);
    // Category 3 is visited twice, so the second pass brings an already open view forward rather
    // than making a new one.
    for (const int shown : {3, 4, 3}) {
        ClickTab(shown);
        Pump();
        ASSERT_EQ(frame->Ribbon()->ActiveCategory(), shown);
        ClickTab(1);
        Pump();
        EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 1) << "after " << shown;
        EXPECT_EQ(frame->RibbonCategory(), 1) << "after " << shown;
        EXPECT_EQ(frame->NavigationBar()->ActivePage(), 0);
    }
}

// The window a tab brought forward tells of its activation only after the
// user clicked the next tab: that tab stays shown.
TEST_F(MainFrame, AWindowATabBroughtForwardDoesNotTakeTheNextTabBack)
{
    SignIn();
    int made = 0;
    Template(ChildKind::CompetitorView, &made);
    // Handled synchronously: the view exists, but its activation is still queued when the user
    // clicks tab 1.
    SendMessage(frame->Handle(), WM_RIBBON_CATEGORY_CHANGED, 3);  // its activation is still on its way
    ASSERT_EQ(made, 1);
    ClickTab(1);
    Pump();
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 1);

    // The user's own choice of a window still leads the ribbon.
    QPointer<ChildFrame> inclusion;
    Template(ChildKind::InclusionCheck, &made, &inclusion);
    ClickTab(4);
    Pump();
    ClickTab(1);
    Pump();
    // The competitor view was made first, so it is first in the sub-window list.
    QMdiSubWindow* competitor = frame->MdiArea()->subWindowList().front();
    // Activating a window here stands for the user's own choice, which still moves the ribbon to
    // that window's category.
    frame->MdiArea()->setActiveSubWindow(competitor);
    Pump();
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 3);
    frame->MdiArea()->setActiveSubWindow(inclusion);
    Pump();
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 4);
}

TEST_F(MainFrame, AnActiveMonitorSelectsItsCategoryAndTheKeywordCategory)
{
    SignIn();
    CMyMFCShellTreeCtrl* tree = frame->CategoryPane()->Tree();
    const HTREEITEM root = tree->InsertItem("项目");
    const HTREEITEM category = tree->InsertItem("分类", root);
    auto* monitor = new ChildFrame(frame->Handle(), WM_CATEGORY_FRAME_CLOSED);
    monitor->selection = true;
    frame->AddMonitor(category, monitor);
    // Activating the monitor selects its tree item and moves the ribbon to category 2.
    frame->MdiArea()->addSubWindow(monitor);
    monitor->show();
    monitor->SetFrameTitle("分类");
    frame->MdiArea()->setActiveSubWindow(monitor);
    Pump();
    EXPECT_EQ(tree->GetSelectedItem(), category);
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 2);
    EXPECT_TRUE(Command(31211)->isEnabled()) << "the active monitor has selected rows";
    EXPECT_TRUE(Command(32111)->isEnabled());
    monitor->running = true;
    // Refreshed directly, since no pump follows the change to `running`.
    frame->UpdateCommandUI();
    // While the monitor runs, 32111 is disabled and 32112 is enabled.
    EXPECT_FALSE(Command(32111)->isEnabled());
    EXPECT_TRUE(Command(32112)->isEnabled());
}

TEST_F(MainFrame, ClosingStopsEveryOpenMonitor)
{
    CMyMFCShellTreeCtrl* tree = frame->CategoryPane()->Tree();
    const HTREEITEM root = tree->InsertItem("项目");
    std::vector<std::shared_ptr<int>> shutdowns;
    for (int i = 0; i < 2; ++i) {
        auto* monitor = new ChildFrame(frame->Handle(), WM_CATEGORY_FRAME_CLOSED);
        shutdowns.push_back(monitor->shutdowns);
        frame->AddMonitor(tree->InsertItem(QString("分类%1").arg(i), root), monitor);
        frame->MdiArea()->addSubWindow(monitor);
        monitor->show();
    }
    frame->close();
    // The sign-in ends first, on a thread of its own.
    ASSERT_TRUE(PumpUntil([&] { return frame->isHidden(); }));
    Pump();
    // Each monitor is shut down exactly once, not skipped and not shut down a second time by its
    // own close.
    for (const auto& count : shutdowns)
        EXPECT_EQ(*count, 1);
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainFrame, RankBoxesBothToggleTheMode)
{
    // Mode 1 goes with 34114 checked. Triggering either box flips the mode rather than setting it,
    // and the other box shows the opposite state.
    EXPECT_EQ(frame->RankMode(), 1);
    EXPECT_TRUE(Command(34114)->isChecked());
    Command(34114)->trigger();
    EXPECT_EQ(frame->RankMode(), 0);
    EXPECT_FALSE(Command(34114)->isChecked());
    EXPECT_TRUE(Command(34115)->isChecked());
    Command(34114)->trigger();
    EXPECT_EQ(frame->RankMode(), 1);
    Command(34115)->trigger();
    EXPECT_EQ(frame->RankMode(), 0);
}

TEST_F(MainFrame, ViewBoxesToggleTheirBars)
{
    SignIn();
    // 32850 controls the log dock, 221 the caption bar and 59393 the status bar.
    EXPECT_TRUE(Command(32850)->isChecked());
    Command(32850)->trigger();
    EXPECT_TRUE(frame->LogDock()->isHidden());
    EXPECT_FALSE(Command(32850)->isChecked());
    Command(221)->trigger();
    EXPECT_FALSE(frame->CaptionBar()->isHidden());
    Command(59393)->trigger();
    EXPECT_TRUE(frame->statusBar()->isHidden());
    EXPECT_FALSE(Command(59393)->isChecked());
}

TEST_F(MainFrame, ChosenStyleIsKeptInTheProfile)
{
    Command(217)->trigger();
    EXPECT_TRUE(Command(217)->isChecked());
    EXPECT_FALSE(Command(215)->isChecked());
    // A second frame reads the stored style when it is created, which shows that the choice
    // reached the profile.
    CMainFrame other(app);
    ASSERT_TRUE(other.OnCreate());
    EXPECT_TRUE(other.Ribbon()->Action(217)->isChecked());
    // Leaves 215 as the stored choice, so frames in later tests do not start with 217.
    Command(215)->trigger();
}

// The log pane keeps at most 500 lines: the 501st empties it.
TEST_F(MainFrame, LogPaneEmptiesAfterItsFiveHundredAndFirstLine)
{
    COutputWnd* pane = frame->LogPane();
    for (int i = 1; i <= 500; ++i) {
        app.PushLogLine(MYSTRING_QV::CMyString(("line " + std::to_string(i)).c_str()));
        // Each line gets its own posted message, so the pane handles them one at a time.
        PostMessage(frame->Handle(), WM_LOG_TEXT_QUEUED, 0, 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return pane->GetLineCount() == 500; }));
    EXPECT_EQ(pane->List()->item(0)->text(), "line 1");
    EXPECT_EQ(pane->List()->item(499)->text(), "line 500");
    app.PushLogLine("line 501");
    PostMessage(frame->Handle(), WM_LOG_TEXT_QUEUED, 0, 0);
    // The 501st line is not shown: it empties the pane.
    ASSERT_TRUE(PumpUntil([&] { return pane->GetLineCount() == 0; }));
    PostMessage(frame->Handle(), WM_LOG_TEXT_QUEUED, 0, 0);  // nothing queued: an empty line
    ASSERT_TRUE(PumpUntil([&] { return pane->GetLineCount() == 1; }));
    EXPECT_EQ(pane->List()->item(0)->text(), "");
}

TEST_F(MainFrame, LogLinesFromManyThreadsKeepTheirOrder)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                app.PushLogLine(MYSTRING_QV::CMyString((std::to_string(t) + ":" + std::to_string(i)).c_str()));
                PostMessage(frame->Handle(), WM_LOG_TEXT_QUEUED, 0, 0);
            }
        });
    for (auto& thread : threads)
        thread.join();
    COutputWnd* pane = frame->LogPane();
    ASSERT_TRUE(PumpUntil([&] { return pane->GetLineCount() == 150; }));
    std::vector<int> next(3, 0);
    for (int row = 0; row < 150; ++row) {
        const QStringList parts = pane->List()->item(row)->text().split(':');
        ASSERT_EQ(parts.size(), 2);
        // Lines from different threads may interleave; only each thread's own order is checked,
        // with next[t] holding the index expected from thread t.
        EXPECT_EQ(parts[1].toInt(), next[parts[0].toInt()]++);
    }
}

// Lines queued faster than the pane shows them are shown together, and the
// pane ends as it would have line by line: emptied by every 501st line, and
// holding the lines after the last of those, in order.
TEST_F(MainFrame, LogLinesShownTogetherEndAsLineByLine)
{
    struct Case {
        int held;       // lines the pane holds before
        int added;      // lines queued at once
        int firstKept;  // the first added line the pane holds after; 0: the held lines stay too
    };
    // The pane empties on every 501st line. For example, with {250, 1002, 753}: held 250 plus
    // added 1-250 makes 500, added 251 empties the pane, added 252-751 fill it to 500, added 752
    // empties it, and added 753-1002 remain.
    const Case cases[] = {{10, 20, 0}, {499, 3, 3}, {0, 1234, 1003}, {250, 1002, 753}};
    COutputWnd* pane = frame->LogPane();
    auto queue = [&](const std::string& line) {
        app.PushLogLine(MYSTRING_QV::CMyString(line.c_str()));
        PostMessage(frame->Handle(), WM_LOG_TEXT_QUEUED, 0, 0);
    };
    auto lines = [&] {
        QStringList shown;
        for (int row = 0; row < pane->GetLineCount(); ++row)
            shown.append(pane->List()->item(row)->text());
        return shown;
    };
    for (const Case& c : cases) {
        // Each case starts from an empty pane, so counts from earlier cases do not shift the
        // 501-line rhythm.
        pane->ClearLines();
        QStringList expected;
        for (int i = 1; i <= c.held; ++i) {
            queue("held " + std::to_string(i));
            if (c.firstKept == 0)
                expected.append(QString::fromStdString("held " + std::to_string(i)));
        }
        // The held lines must be shown before the added ones are queued, so the added lines reach
        // the pane as a later batch.
        ASSERT_TRUE(PumpUntil([&] { return pane->GetLineCount() == c.held; }));
        for (int i = 1; i <= c.added; ++i) {
            queue("added " + std::to_string(i));
            if (i >= c.firstKept)
                expected.append(QString::fromStdString("added " + std::to_string(i)));
        }
        // Waits until the last expected line is shown, which is the last line queued, before
        // comparing the whole pane.
        ASSERT_TRUE(PumpUntil([&] { return !lines().isEmpty() && lines().back() == expected.back(); }))
            << c.held << " + " << c.added;
        EXPECT_EQ(lines(), expected) << c.held << " + " << c.added;
    }
}

TEST_F(MainFrame, LogPaneCopyOnlySaysSoAndClearEmpties)
{
    COutputWnd* pane = frame->LogPane();
    pane->AppendLine("\xb2\xe9\xd1\xaf");  // "查询" in the program's code page
    EXPECT_EQ(pane->List()->item(0)->text(), "查询");
    QGuiApplication::clipboard()->setText("unchanged");
    MessageBoxRecorder boxes;
    auto menu = pane->List()->MakeContextMenu();
    const auto actions = menu->actions();
    // The three context menu actions are, in order: copy, clear and hide.
    ASSERT_EQ(actions.size(), 3);
    // Copy only shows a box and leaves the clipboard as it was.
    actions[0]->trigger();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"复制输出");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "unchanged");
    actions[1]->trigger();
    EXPECT_EQ(pane->GetLineCount(), 0);
    actions[2]->trigger();
    EXPECT_TRUE(frame->LogDock()->isHidden());
}

TEST_F(MainFrame, ProjectBarPushesTheCategoryTreeDown)
{
    CCategoryWnd* pane = frame->CategoryPane();
    // Until the project bar exists, the tree fills the whole pane.
    EXPECT_EQ(pane->Tree()->geometry(), pane->rect());
    MessageSink notify;
    pane->SetNotifyWnd(notify.Handle());
    // A return value of 0 means the bar was created. The tree then moves down by the bar's height
    // and shrinks by the same amount.
    ASSERT_EQ(pane->CreateProjectBar(), 0);
    EXPECT_EQ(pane->Tree()->y(), CCategoryWnd::kProjectBarHeight);
    EXPECT_EQ(pane->Tree()->height(), pane->height() - CCategoryWnd::kProjectBarHeight);
    EXPECT_EQ(pane->ProjectBar()->Label()->text(), "请选择项目");
    pane->AddProject("项目一");
    pane->AddProject("项目二");
    pane->SelectProject(1);
    // Selecting a project from code tells the notify window nothing.
    EXPECT_TRUE(notify.Take().empty()) << "only the user's choice is told";
    emit pane->ProjectBar()->Combo()->activated(0);
    // Item 0 activated as a user would reaches the sink as one WM_PROJECT_SELECTED record.
    EXPECT_EQ(notify.Take(), (std::vector<MessageSink::Record>{{WM_PROJECT_SELECTED, 0, 0}}));
}

TEST_F(MainFrame, TreeOffersProjectEntriesByTheSignedInUsersRecord)
{
    UserRecord user;
    app.GetUserInfo(user);
    EXPECT_EQ(user.userid[0], '\0') << "nobody before the first sign-in";
    EXPECT_EQ(user.isadmin, 0);
    CMyMFCShellTreeCtrl* tree = frame->CategoryPane()->Tree();
    EXPECT_FALSE(tree->MenuCommandState(32787).enabled);
    std::strcpy(user.userid, "admin");
    user.isadmin = 1;
    app.SetUserInfo(user);
    // No pump is needed: the tree's menu state follows the app's user record as soon as it is set.
    EXPECT_TRUE(tree->MenuCommandState(32787).enabled);
    UserRecord copy;
    app.GetUserInfo(copy);
    // GetUserInfo returns the stored record, including the id that was set.
    EXPECT_STREQ(copy.userid, "admin");
}

TEST(VornApp, StartsToItsMaximisedMainWindow)
{
    CVornApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    // InitInstance shows the main frame maximised and registers its handle as the main window.
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(MainWindowHandle(), frame->Handle());
    EXPECT_TRUE(frame->CaptionBar()->isHidden());
    EXPECT_FALSE(frame->Ribbon()->IsCategoryVisible(6));
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty()) << "no child window before the user asks";
    app.ExitInstance();  // nothing to end before sign-in
    // Clears the registered handle, so no later test reaches the frame that belongs to this local
    // app.
    SetMainWindowHandle(kNoWindow);
}

} // namespace
