// The child windows' tabbed layout on the main frame against the real
// database: whatever closes windows (a category deleted under its open
// monitor, a project switch, a reset, the user closing tabs in any order),
// the area stays in its tabbed view, the window in front fills it, its tabs
// are the windows, and a click on a tab brings that window forward
// (build folder: artefacts/window-layout.png).
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "CategoryEditDlg.h"
#include "InclusionCommands.h"
#include "ChildFrame.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "StepBounds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <array>

namespace {

// How long a step may take on a loaded machine; the waits end as soon as it
// is done.
constexpr int kPatience = step_bounds::kDatabaseStep.count();
constexpr int kMediaCategory = 3;
constexpr int kInclusionCategory = 4;
constexpr int kAccountCategory = 6;

using Windows = std::vector<QPointer<QMdiSubWindow>>;

class WindowLayout : public SessionFixture {
protected:
    QMdiArea& Area() const { return *frame->MdiArea(); }
    // The area's own tab bar, not one inside a child window.
    QTabBar* Tabs() const { return Area().findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly); }

    // What is wrong with the layout; empty when nothing is.
    std::string LayoutFault() const
    {
        QMdiArea& area = Area();
        if (area.viewMode() != QMdiArea::TabbedView)
            return "the area left its tabbed view";
        const QList<QMdiSubWindow*> windows = area.subWindowList();
        QTabBar* tabs = Tabs();
        if (!tabs)
            return "the area has no tab bar";
        if (tabs->count() != windows.size())
            return std::to_string(tabs->count()) + " tabs for " + std::to_string(windows.size()) + " windows";
        for (qsizetype i = 0; i < windows.size(); ++i) {
            const std::string title = windows[i]->windowTitle().toStdString();
            if (windows[i]->isHidden())
                return "the hidden window " + title + " is still in the area";
            if (tabs->tabText(int(i)).toStdString() != title)
                return "tab " + std::to_string(i) + " says " + tabs->tabText(int(i)).toStdString() + ", not " + title;
        }
        if (windows.isEmpty())
            return {};
        QMdiSubWindow* active = area.activeSubWindow();
        if (!active)
            return "no window is active";
        const std::string title = active->windowTitle().toStdString();
        if (tabs->currentIndex() != windows.indexOf(active))
            return "the current tab is not the active window " + title;
        if (!active->isMaximized() || active->geometry() != area.viewport()->rect())
            return "the active window " + title + " does not fill the area";
        QMdiSubWindow* front = nullptr;
        for (QObject* child : area.viewport()->children())
            if (auto* window = qobject_cast<QMdiSubWindow*>(child); window && window->isVisible())
                front = window;
        if (front != active)
            return "the active window " + title + " is not in front";
        return {};
    }
    void ExpectTabbedLayout(const std::string& after)
    {
        EXPECT_TRUE(PumpUntil([&] { return LayoutFault().empty(); }, kPatience)) << after << ": " << LayoutFault();
    }
    // A mouse click on each tab in turn brings its window forward, filling
    // the area.
    void ClickEveryTab(const std::string& after)
    {
        const QList<QMdiSubWindow*> windows = Area().subWindowList();
        for (qsizetype i = 0; i < windows.size(); ++i) {
            QTabBar* tabs = Tabs();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(int(i)).center());
            EXPECT_TRUE(PumpUntil(
                [&] { return Area().activeSubWindow() == windows[i] && LayoutFault().empty(); }, kPatience))
                << after << ", click on " << windows[i]->windowTitle().toStdString() << ": " << LayoutFault();
        }
    }
    // A mouse click on the close button of the window's tab.
    void ClickClose(QMdiSubWindow* window)
    {
        QTabBar* tabs = Tabs();
        const int tab = int(Area().subWindowList().indexOf(window));
        QWidget* button = tabs->tabButton(tab, QTabBar::RightSide);
        if (!button)
            button = tabs->tabButton(tab, QTabBar::LeftSide);
        ASSERT_NE(button, nullptr) << "tab " << tab;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Opens a ribbon category's window and waits until it is in front and
    // the frame has heard of it, so that the next step finds it settled.
    QMdiSubWindow* OpenFromRibbon(int category)
    {
        const QList<QMdiSubWindow*> before = Area().subWindowList();
        frame->Ribbon()->SetActiveCategory(category);
        QMdiSubWindow* opened = nullptr;
        PumpUntil([&] {
            for (QMdiSubWindow* window : Area().subWindowList())
                if (!before.contains(window))
                    opened = window;
            return opened && Area().activeSubWindow() == opened;
        }, kPatience);
        QCoreApplication::sendPostedEvents();
        return opened;
    }
    // The monitors of two categories, the competitor view and the
    // inclusion check, opened from a tree whose top item is chosen first, so
    // that every pick is a change of the selection.
    void OpenWindows(Windows& windows)
    {
        Select("瑞禾口腔");
        windows = {OpenMonitor("种植牙"), OpenMonitor("牙齿矫正"), OpenFromRibbon(kMediaCategory),
                   OpenFromRibbon(kInclusionCategory)};
        for (std::size_t i = 0; i < windows.size(); ++i)
            ASSERT_TRUE(windows[i]) << "window " << i;
    }
    QMdiSubWindow* MonitorOf(const std::string& name) const { return frame->MonitorOf(Item(name)); }
    void AddCategory(const std::string& parent, const QString& name)
    {
        Select(parent);
        ModalAnswer<CCategoryEditDlg> dialog([name](CCategoryEditDlg& edit) {
            edit.findChild<QLineEdit*>()->setText(name);
            edit.accept();
        });
        Press(31111);
        ASSERT_TRUE(PumpUntil([&] { return Item(name.toStdString()) != kNoTreeItem; }, kPatience));
    }
    // Whether every window has gone; a closed window is deleted later, which
    // the pumping of a test does not do by itself.
    static bool AllGone(const Windows& windows)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::all_of(windows.begin(), windows.end(), [](const auto& window) { return window.isNull(); });
    }
    void SavePicture(const QString& name)
    {
        const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(frame->grab().save(folder + QStringLiteral("/") + name));
    }
};

// The user, either kind, has a monitor and the inclusion check open,
// creates a category, picks it (its monitor opens in front) and deletes it.
struct DeletedCategory {
    const char* user;
    const char* monitor;
    const char* parent;
    const char* picture;

    friend void PrintTo(const DeletedCategory& step, std::ostream* out) { *out << step.user; }
};

class DeletingAnOpenMonitorsCategory : public WindowLayout,
                                       public ::testing::WithParamInterface<DeletedCategory> {};

TEST_P(DeletingAnOpenMonitorsCategory, KeepsTheTabbedLayout)
{
    const DeletedCategory& step = GetParam();
    ASSERT_TRUE(SignIn(step.user));
    ASSERT_TRUE(OpenMonitor(step.monitor));
    ASSERT_TRUE(OpenFromRibbon(kInclusionCategory));
    AddCategory(step.parent, QStringLiteral("隐形矫正"));
    QPointer<CChildFrame> added = OpenMonitor("隐形矫正");
    ASSERT_TRUE(added);
    ExpectTabbedLayout("the new category's monitor opened");

    boxes.SetAnswer(IDYES);
    Press(31114);
    ASSERT_TRUE(PumpUntil([&] { return Item("隐形矫正") == kNoTreeItem; }, kPatience));
    // At once, while the monitor's threads may still be ending.
    EXPECT_FALSE(Area().subWindowList().contains(added.data()));
    ExpectTabbedLayout("the category was deleted");
    ASSERT_TRUE(PumpUntil([&] { return added.isNull(); }, kPatience));
    ExpectTabbedLayout("its monitor has gone");
    ClickEveryTab("after the delete");
    if (!*step.picture)
        return;
    // The first monitor in front, the tree following it, in a window of a
    // common size.
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1360, 820);
    const int first = int(Area().subWindowList().indexOf(MonitorOf(step.monitor)));
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(first).center());
    EXPECT_TRUE(PumpUntil([&] {
        return frame->Categories().CurrentItem() == Item(step.monitor) && LayoutFault().empty();
    }, kPatience)) << LayoutFault();
    SavePicture(QString::fromUtf8(step.picture));
}

INSTANTIATE_TEST_SUITE_P(EitherUser, DeletingAnOpenMonitorsCategory,
                         ::testing::Values(DeletedCategory{"admin", "种植牙", "牙齿矫正", "window-layout.png"},
                                           DeletedCategory{"staff", "家装", "家装", ""}),
                         [](const ::testing::TestParamInfo<DeletedCategory>& test) {
                             return std::string(test.param.user);
                         });

// After a category's delete the window in front is the one the tree now
// shows, or, when it shows none, the one the user used last; the ribbon and
// the navigation follow it, not the window the area would have brought
// forward next to the deleted one's monitor.
class AfterADelete;

struct FrontAfterDelete {
    const char* user;
    void (AfterADelete::*open)();  // the windows, the deleted category's monitor in front
    const char* deleted;
    QMdiSubWindow* (AfterADelete::*front)() const;
    int ribbonCategory;
    int navigationPage;  // -1: the navigation is hidden
    bool logPane;

    friend void PrintTo(const FrontAfterDelete& step, std::ostream* out) { *out << step.user; }
};

class AfterADelete : public WindowLayout, public ::testing::WithParamInterface<FrontAfterDelete> {
public:
    // As seen in use: monitors of 种植牙, the inclusion check and the
    // account window open, and a new category's monitor last.
    void OpenTheAdministratorsWindows()
    {
        ASSERT_TRUE(OpenMonitor("种植牙"));
        ASSERT_TRUE(OpenFromRibbon(kInclusionCategory));
        ASSERT_TRUE(OpenFromRibbon(kAccountCategory));
        AddCategory("瑞禾口腔", QStringLiteral("隐形矫正"));
        ASSERT_TRUE(OpenMonitor("隐形矫正"));
        Settle();
    }
    // The inclusion check, the only category's monitor and the competitor
    // view, in that order; the inclusion check used last before the monitor.
    void OpenTheStaffsWindows()
    {
        QMdiSubWindow* inclusion = OpenFromRibbon(kInclusionCategory);
        ASSERT_TRUE(inclusion);
        ASSERT_TRUE(OpenMonitor("家装"));
        ASSERT_TRUE(OpenFromRibbon(kMediaCategory));
        Settle();
        for (QMdiSubWindow* window : {inclusion, MonitorOf("家装")}) {
            QTest::mouseClick(Tabs(), Qt::LeftButton, {},
                              Tabs()->tabRect(int(Area().subWindowList().indexOf(window))).center());
            ASSERT_TRUE(PumpUntil([&] { return Area().activeSubWindow() == window; }, kPatience));
            Settle();
            ASSERT_EQ(Area().activeSubWindow(), window);
        }
    }
    // Lets what an activation set going run to its end: the ribbon's and the
    // navigation's messages, which may bring windows of their own forward.
    static void Settle()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::sendPostedEvents();
    }
    QMdiSubWindow* NeighboursMonitor() const { return MonitorOf("牙齿矫正"); }
    QMdiSubWindow* InclusionCheck() const { return frame->Inclusion().Frame(); }
};

TEST_P(AfterADelete, TheWindowInFrontIsTheOneTheTreeShowsAndTheRibbonFollows)
{
    const FrontAfterDelete& step = GetParam();
    ASSERT_TRUE(SignIn(step.user));
    (this->*step.open)();
    ASSERT_EQ(Area().activeSubWindow(), MonitorOf(step.deleted));
    boxes.SetAnswer(IDYES);
    Press(31114);
    ASSERT_TRUE(PumpUntil([&] { return Item(step.deleted) == kNoTreeItem; }, kPatience));
    const auto settled = [&] {
        QMdiSubWindow* front = (this->*step.front)();
        return front && Area().activeSubWindow() == front && frame->Ribbon()->ActiveCategory() == step.ribbonCategory;
    };
    EXPECT_TRUE(PumpUntil(settled, kPatience))
        << "in front: " << (Area().activeSubWindow() ? Area().activeSubWindow()->windowTitle().toStdString() : "none")
        << ", ribbon category " << frame->Ribbon()->ActiveCategory();
    Settle();
    EXPECT_TRUE(settled());
    EXPECT_EQ(frame->NavigationDock()->isVisible(), step.navigationPage >= 0);
    if (step.navigationPage >= 0) {
        EXPECT_EQ(frame->NavigationBar()->ActivePage(), step.navigationPage);
    }
    EXPECT_EQ(frame->LogDock()->isVisible(), step.logPane);
    ExpectTabbedLayout("after the delete");
}

INSTANTIATE_TEST_SUITE_P(
    EitherUser, AfterADelete,
    ::testing::Values(FrontAfterDelete{"admin", &AfterADelete::OpenTheAdministratorsWindows, "隐形矫正",
                                       &AfterADelete::NeighboursMonitor, 2, 0, true},
                      FrontAfterDelete{"staff", &AfterADelete::OpenTheStaffsWindows, "家装",
                                       &AfterADelete::InclusionCheck, kInclusionCategory, -1, false}),
    [](const ::testing::TestParamInfo<FrontAfterDelete>& test) { return std::string(test.param.user); });

// The project's monitors close while one of them is in front; the windows
// that stay and a monitor of the new project keep the layout.
TEST_F(WindowLayout, AProjectSwitchKeepsTheTabbedLayout)
{
    ASSERT_TRUE(SignIn("admin"));
    Windows windows;
    ASSERT_NO_FATAL_FAILURE(OpenWindows(windows));
    ClickEveryTab("the windows opened");
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(1).center());
    ASSERT_TRUE(PumpUntil([&] { return Area().activeSubWindow() == windows[1]; }, kPatience));

    PickProject(1);
    ASSERT_TRUE(PumpUntil([&] { return TreeTexts() == std::vector<std::string>{"第二项目", "  家装(1)"}; }, kPatience));
    EXPECT_FALSE(Area().subWindowList().contains(windows[0].data()));
    EXPECT_FALSE(Area().subWindowList().contains(windows[1].data()));
    ExpectTabbedLayout("the project was switched");
    ClickEveryTab("after the switch");
    ASSERT_TRUE(OpenMonitor("家装"));
    ExpectTabbedLayout("a monitor of the new project opened");
    ClickEveryTab("with the new project's monitor");
}

// A reset closes every window; the next session's windows keep the layout.
TEST_F(WindowLayout, AResetAndTheNextSignInKeepTheTabbedLayout)
{
    ASSERT_TRUE(SignIn("admin"));
    Windows windows;
    ASSERT_NO_FATAL_FAILURE(OpenWindows(windows));
    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    ASSERT_TRUE(PumpUntil([&] { return Area().subWindowList().isEmpty(); }, kPatience));
    ExpectTabbedLayout("the reset");
    ASSERT_TRUE(PumpUntil([&] { return AllGone(windows); }, kPatience));

    ASSERT_TRUE(SignIn("admin"));
    ASSERT_NO_FATAL_FAILURE(OpenWindows(windows));
    ExpectTabbedLayout("the windows opened again");
    ClickEveryTab("after the next sign-in");
}

// The inclusion check asked for again while its closed window still ends
// its threads comes up as a new window, not as the one on its way out.
TEST_F(WindowLayout, AWindowAskedForWhileItsLastOneClosesOpensAnew)
{
    ASSERT_TRUE(SignIn("admin"));
    QPointer<QMdiSubWindow> closing = OpenFromRibbon(kInclusionCategory);
    ASSERT_TRUE(closing);
    ASSERT_TRUE(OpenFromRibbon(kMediaCategory));
    ClickClose(closing);
    QMdiSubWindow* reopened = OpenFromRibbon(kInclusionCategory);
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, closing.data());
    ExpectTabbedLayout("the inclusion check opened again");
}

// Every order of closing the four windows by their tabs' close buttons.
TEST_F(WindowLayout, ClosingTheWindowsInEveryOrderKeepsTheTabbedLayout)
{
    ASSERT_TRUE(SignIn("admin"));
    std::array<int, 4> order{0, 1, 2, 3};
    do {
        const std::string name = std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                                 std::to_string(order[3]);
        Windows windows;
        ASSERT_NO_FATAL_FAILURE(OpenWindows(windows));
        ExpectTabbedLayout("order " + name + ", the windows opened");
        for (int closed : order) {
            const std::string title = windows[std::size_t(closed)]->windowTitle().toStdString();
            ClickClose(windows[std::size_t(closed)]);
            ASSERT_TRUE(PumpUntil([&] {
                return !Area().subWindowList().contains(windows[std::size_t(closed)].data());
            }, kPatience)) << "order " << name << ": " << title << " stays";
            ExpectTabbedLayout("order " + name + ", " + title + " closed");
            ClickEveryTab("order " + name + ", " + title + " closed");
        }
        ASSERT_TRUE(PumpUntil([&] { return AllGone(windows); }, kPatience)) << "order " << name;
    } while (std::next_permutation(order.begin(), order.end()) && !HasFailure());
}

} // namespace
