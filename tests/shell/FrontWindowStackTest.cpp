// The window in front and the ribbon's category are the ones the user chose,
// through the real main frame against the real database, driven by mouse
// clicks on the real widgets (the inclusion check over a scripted URL
// engine): a check box that takes the focus and then goes with its ribbon
// page, a button disabled under the focus, a modal sheet, a load that
// completes, a pane shown or hidden, none of them brings another window to
// the front or another ribbon category up.
#include "SessionFixture.h"

#include "CaptionBar.h"
#include "CategoryCommands.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "InclusionCommands.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "ProjectManagerFram.h"
#include "ScriptedUrlEngine.h"
#include "SheetAnswer.h"
#include "StoreUrlManagerFram.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <string>

namespace {

constexpr int kHomeCategory = 1;
constexpr int kKeywordCategory = 2;
constexpr int kInclusionCategory = 4;
constexpr int kProjectCategory = 5;
constexpr unsigned int kViewCaptionBar = 221;

class FrontWindow : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app.Templates().Set(ChildKind::InclusionCheck, [this](HWND mainFrame) {
            return CStoreUrlManagerFram::Create(mainFrame, [this] { return new ScriptedUrlEngine(script); });
        });
        // The window manager gives the main window back its activation.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    void TearDown() override
    {
        if (frame)
            frame->Inclusion().Reset();
        SessionFixture::TearDown();
    }

    QTabBar* RibbonTabs() const { return frame->Ribbon()->findChild<QTabBar*>(QStringLiteral("RibbonTabs")); }
    QMdiSubWindow* InFront() const { return frame->MdiArea()->activeSubWindow(); }

    // A click on the ribbon's tab of the category; done once the frame has
    // laid its windows out for it.
    void ClickTab(int category)
    {
        QTabBar* tabs = RibbonTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(category - 1).center());
        ASSERT_TRUE(PumpUntil([&] { return frame->RibbonCategory() == category; }));
    }
    // A click on the ribbon's button or check box of the command.
    void ClickCommand(unsigned int id)
    {
        QAction* action = frame->Ribbon()->Action(id);
        ASSERT_TRUE(action && action->isEnabled()) << id;
        for (QToolButton* button : frame->Ribbon()->findChildren<QToolButton*>())
            if (button->defaultAction() == action && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        for (QCheckBox* box : frame->Ribbon()->findChildren<QCheckBox*>())
            if (box->text() == action->text() && box->isVisible()) {
                QTest::mouseClick(box, Qt::LeftButton);
                return;
            }
        FAIL() << "no visible control for " << id;
    }

    // Pumps for `ms`, noting each front window and ribbon category other
    // than the ones expected, as they come.
    void Watch(int ms, QMdiSubWindow* front, int category, std::string& faults)
    {
        std::string last;
        PumpUntil(
            [&] {
                std::string now;
                if (InFront() != front)
                    now += "front " + (InFront() ? InFront()->windowTitle().toStdString() : std::string("none")) + "; ";
                if (frame->Ribbon()->ActiveCategory() != category)
                    now += "ribbon " + std::to_string(frame->Ribbon()->ActiveCategory()) + "; ";
                if (now != last)
                    faults += now;
                last = now;
                return false;
            },
            ms);
    }

    std::shared_ptr<ScriptedUrlEngine::Script> script = std::make_shared<ScriptedUrlEngine::Script>();
};

// A user's round, again and again: on 首页 a click on 标题栏, then the tab
// 收录检测, 导入链接 with three URLs, and 收录检测. The check's window stays
// in front and its category on the ribbon, through the check and after it.
TEST_F(FrontWindow, AnInclusionCheckKeepsItsWindowAndCategory)
{
    ASSERT_TRUE(SignIn("admin"));
    ASSERT_TRUE(OpenMonitor("种植牙"));
    ASSERT_TRUE(OpenMonitor("牙齿矫正"));
    ClickTab(kProjectCategory);
    ASSERT_TRUE(PumpUntil([&] { return dynamic_cast<CProjectManagerFram*>(InFront()); }));
    script->pause = std::chrono::milliseconds(30);
    for (int answer = 0; answer < 3; ++answer)
        script->answers[answer] = {"1", "title", "2014-05-06", "3"};

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ClickTab(kHomeCategory);
        ClickCommand(kViewCaptionBar);
        ClickTab(kInclusionCategory);
        ASSERT_TRUE(PumpUntil([&] { return dynamic_cast<CStoreUrlManagerFram*>(InFront()); }));
        QMdiSubWindow* check = InFront();
        {
            SheetAnswer sheet([](CHighColorPropertySheet& opened) {
                ConfirmUrls(opened, L"http://a.cn/1\nhttp://a.cn/2\nhttp://a.cn/3");
            });
            ClickCommand(InclusionCommands::kImport);
            ASSERT_TRUE(PumpUntil([&] { return sheet.opened.size() == 1 && !QApplication::activeModalWidget(); }));
        }
        // The window manager gives the main window back its activation.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        const int runs = script->runs;
        ClickCommand(InclusionCommands::kStart);
        std::string faults;
        Watch(400, check, kInclusionCategory, faults);
        ASSERT_TRUE(PumpUntil([&] { return script->runs.load() > runs && !frame->Inclusion().Frame()->IsRunning(); }));
        Watch(100, check, kInclusionCategory, faults);
        EXPECT_EQ(faults, "");
        EXPECT_EQ(InFront(), check);
        EXPECT_EQ(frame->Ribbon()->ActiveCategory(), kInclusionCategory);
        EXPECT_EQ(frame->RibbonCategory(), kInclusionCategory);
    }
    // Seen after the last round: the check in front with its summary.
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(frame->grab().save(folder + QStringLiteral("/front-window-after-check.png")));
}

// The ribbon follows a window the user brought to the front once, when it
// came: a window in front that tells of its activation again (as a retitle
// does), or one whose notice comes after the user chose another tab, leaves
// the ribbon on the tab the user chose.
TEST_F(FrontWindow, ALateOrRepeatedActivationLeavesTheRibbon)
{
    ASSERT_TRUE(SignIn("admin"));
    QPointer<CChildFrame> implants = OpenMonitor("种植牙");
    ASSERT_TRUE(implants);
    QPointer<CChildFrame> braces = OpenMonitor("牙齿矫正");
    ASSERT_TRUE(braces);
    ClickTab(kHomeCategory);

    implants->SetFrameTitle(QStringLiteral("种植牙"));
    PostMessage(frame->Handle(), WM_CHILD_FRAME_ACTIVE, 0, LPARAM(braces->Handle()));
    std::string faults;
    Watch(200, braces, kHomeCategory, faults);
    EXPECT_EQ(faults, "");

    // A click on the other window's tab, and before its notice has come a
    // click on the ribbon's tab 首页.
    frame->MdiArea()->setActiveSubWindow(implants);
    QTabBar* tabs = RibbonTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kHomeCategory - 1).center());
    Watch(300, implants, kHomeCategory, faults);
    EXPECT_EQ(faults, "");
    EXPECT_EQ(frame->RibbonCategory(), kHomeCategory);

    // A window the user brings to the front with nothing after it leads the
    // ribbon as before.
    frame->MdiArea()->setActiveSubWindow(braces);
    EXPECT_TRUE(PumpUntil([&] { return frame->Ribbon()->ActiveCategory() == kKeywordCategory; }));
}

} // namespace
