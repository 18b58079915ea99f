// The session on the main frame against the real database: what sign-in
// loads, what a reset empties, and the category commands with their
// round trips, each test in a scratch database of its own.
#include "SessionFixture.h"

#include "AccountManagerDlg.h"
#include "CategoryCommands.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "CodePage.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "ProgressDlg.h"
#include "Session.h"
#include "ToolBarForCombox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

namespace {

class SessionStack : public SessionFixture {};

TEST_F(SessionStack, AnAdministratorsSignInLoadsTheProjectTreeWithCountsAndTheDepartments)
{
    ASSERT_TRUE(SignIn("admin"));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"瑞禾口腔", "  种植牙(3)", "  牙齿矫正(1)", "    成人矫正(0)"}));
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    EXPECT_TRUE(frame->Ribbon()->IsCategoryVisible(6));
    ASSERT_EQ(frame->NavigationBar()->PageCount(), 3);
    EXPECT_EQ(frame->NavigationBar()->PageLabel(2), "用户部门管理");
    ASSERT_TRUE(PumpUntil([&] { return frame->DepartmentTree()->topLevelItemCount() == 1; }));
    EXPECT_EQ(frame->Session().groupUrls, "ruihekq.com\nruihe-dental.cn");
    EXPECT_EQ(frame->Session().fingerprintNames.size(), 3u);
    QComboBox* combo = frame->CategoryPane()->ProjectBar()->Combo();
    ASSERT_EQ(combo->count(), 2) << "project 9 is nobody's";
    EXPECT_EQ(combo->currentText(), "瑞禾口腔");
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(SessionStack, AnOrdinaryUserGetsNeitherDepartmentsNorTheAccountCategory)
{
    ASSERT_TRUE(SignIn("staff"));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"第二项目", "  家装(1)"}));
    EXPECT_FALSE(frame->Ribbon()->IsCategoryVisible(6));
    EXPECT_EQ(frame->NavigationBar()->PageCount(), 2);
    EXPECT_EQ(frame->DepartmentTree(), nullptr);
    EXPECT_FALSE(frame->Session().administrator);
    EXPECT_EQ(frame->CategoryPane()->ProjectBar()->Combo()->count(), 1);
    EXPECT_EQ(frame->Session().groupUrls, "second.example");
}

TEST_F(SessionStack, AUserWithoutProjectsIsToldSoAndNotSignedIn)
{
    EXPECT_FALSE(SignIn("nobody"));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"分配项目为空，请联系管理员！");
    EXPECT_FALSE(frame->IsSignedIn());
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    EXPECT_TRUE(TreeTexts().empty());
}

TEST_F(SessionStack, SigningInTwiceLeavesOneDepartmentTreeAndOnePageTwo)
{
    ASSERT_TRUE(SignIn("admin"));
    // Once as the sign-in dialog does it, with the reset first; once more
    // without it.
    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    ASSERT_TRUE(SignIn("admin"));
    ASSERT_TRUE(SignIn("admin"));
    ASSERT_EQ(frame->NavigationBar()->PageCount(), 3);
    EXPECT_EQ(frame->NavigationBar()->PageLabel(2), "用户部门管理");
    ASSERT_TRUE(PumpUntil([&] { return frame->DepartmentTree()->topLevelItemCount() == 1; }));
    EXPECT_EQ(frame->DepartmentTree()->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(TreeTexts().size(), 4u);
}

TEST_F(SessionStack, AResetEndsTheSessionAndClosesItsMonitors)
{
    ASSERT_TRUE(SignIn("admin"));
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    EXPECT_FALSE(frame->IsSignedIn());
    EXPECT_FALSE(frame->Ribbon()->IsCategoryVisible(6));
    EXPECT_FALSE(frame->CategoryPane()->isEnabled());
    EXPECT_EQ(frame->NavigationBar()->PageCount(), 2);
    EXPECT_EQ(frame->DepartmentTree(), nullptr);
    EXPECT_TRUE(TreeTexts().empty());
    EXPECT_FALSE(frame->Ribbon()->Action(31111)->isEnabled());
    EXPECT_TRUE(PumpUntil([&] { return monitor.isNull(); }));
}

// "下载最新数据" reads everything again: what changed in the database shows,
// and the monitors of the old tree are closed.
TEST_F(SessionStack, ReloadingTheSessionShowsTheDatabaseOfNowAndClosesMonitors)
{
    ASSERT_TRUE(SignIn("admin"));
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    db->Exec("insert into word (categoryid, wordname) values (2, '种植牙医院')");
    db->Exec("insert into category (categoryid, projectid, categoryname, parentid, ismenu) values (7, 1, '烤瓷牙', 1, 1)");
    db->Exec("insert into fingerprint (id, name) values (4, '朝阳区')");
    db->Exec("update project set groupurl='ruihekq.com' where projectid=1");
    Press(34113);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn(); }, 60000));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"瑞禾口腔", "  种植牙(4)", "  牙齿矫正(1)", "    成人矫正(0)",
                                                     "  烤瓷牙(0)"}));
    EXPECT_EQ(frame->Session().groupUrls, "ruihekq.com");
    EXPECT_EQ(frame->Session().fingerprintNames.size(), 4u);
    EXPECT_TRUE(PumpUntil([&] { return monitor.isNull(); }));
    EXPECT_EQ(frame->MonitorOf(Item("种植牙")), nullptr);
    EXPECT_TRUE(boxes.Calls().empty());
}

// The category table is gone: the load fails for real. The user is told
// that the data could not be loaded, what and why, and so is the log pane;
// the progress dialog goes, the session stays signed out with only the help
// commands working, and the sign-in dialog comes up.
TEST_F(SessionStack, AFailedCategoryLoadIsToldAndTakesTheProgressDialogDown)
{
    db->Exec("rename table category to category_gone");
    BeginSignIn("admin");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, 60000));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text.rfind(L"无法加载数据，请重新登录。\n加载分类列表失败：\n"
                                          L"数据库中缺少所需的表或列", 0), 0u);
    EXPECT_NE(boxes.Calls()[0].text.find(L"category"), std::wstring::npos) << "the reason names the table";
    EXPECT_TRUE(frame->SignInDialog()->isVisible());
    EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(L"加载分类列表失败------"); }));
    EXPECT_TRUE(LogHas("getCategoryTree failed"));
    EXPECT_FALSE(frame->IsSignedIn());
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    EXPECT_TRUE(TreeTexts().empty());
    for (unsigned int command : {31111u, 31114u, 32111u, 34111u, 34113u})
        EXPECT_FALSE(frame->Ribbon()->Action(command)->isEnabled()) << command;
    EXPECT_TRUE(frame->Ribbon()->Action(command::kAbout)->isEnabled());
}

// The same for the load of a project switch.
TEST_F(SessionStack, AFailedCategoryLoadAfterAProjectSwitchIsTold)
{
    ASSERT_TRUE(SignIn("admin"));
    db->Exec("rename table category to category_gone");
    PickProject(1);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, 60000));
    EXPECT_EQ(boxes.Calls().back().text.rfind(L"加载分类列表失败：\n", 0), 0u);
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    EXPECT_TRUE(TreeTexts().empty());
}

// The project list does not load (its table is gone): the user is told what
// and why, and so is the log pane; the progress dialog goes and the session
// stays signed out until a sign-in finds the table again.
TEST_F(SessionStack, AFailedProjectListIsToldAndTakesTheProgressDialogDown)
{
    db->Exec("rename table project to project_gone");
    BeginSignIn("admin");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, 60000));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text.rfind(L"无法加载数据，请重新登录。\n加载项目列表失败：\n", 0), 0u);
    EXPECT_NE(boxes.Calls()[0].text.find(L"project"), std::wstring::npos) << "the reason names the table";
    EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(L"加载项目列表失败------"); }));
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    EXPECT_FALSE(frame->IsSignedIn());

    db->Exec("rename table project_gone to project");
    EXPECT_TRUE(SignIn("admin"));
    EXPECT_EQ(TreeTexts().size(), 4u);
}

// "下载最新数据" when neither the departments nor the projects load: one
// box says that the data could not be loaded, why (in words, the server's
// text under them), and that the user signs in again; the sign-in dialog
// comes up and the session stays signed out.
TEST_F(SessionStack, AFailedReloadIsToldInOneBoxAndOffersTheSignIn)
{
    ASSERT_TRUE(SignIn("admin"));
    db->Exec("rename table department to department_gone");
    db->Exec("rename table project to project_gone");
    Press(34113);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return LogPaneHas(L"加载部门列表失败------"); }));
    QTest::qWait(50);  // what the reload still sends
    EXPECT_EQ(boxes.Calls().size(), 1u);
    const std::wstring& told = boxes.Calls()[0].text;
    EXPECT_EQ(told.rfind(L"无法加载数据，请重新登录。\n加载部门列表失败：\n数据库中缺少所需的表或列", 0), 0u)
        << codepage::WideToUtf8(told);
    EXPECT_NE(told.find(L"department"), std::wstring::npos) << "the server's text";
    EXPECT_TRUE(frame->SignInDialog()->isVisible());
    EXPECT_FALSE(frame->IsSignedIn());
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    db->Exec("rename table department_gone to department");
    db->Exec("rename table project_gone to project");
}

// Three reloads in a row cost one tree: the loads of the older sessions
// are dropped, whichever order they finish in.
TEST_F(SessionStack, QuickReloadsBuildOneTree)
{
    ASSERT_TRUE(SignIn("admin"));
    for (int i = 0; i < 3; ++i)
        Press(34113);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn(); }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return frame->DepartmentTree()->topLevelItemCount() == 1; }));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"瑞禾口腔", "  种植牙(3)", "  牙齿矫正(1)", "    成人矫正(0)"}));
    EXPECT_EQ(frame->NavigationBar()->PageCount(), 3);
    EXPECT_EQ(frame->DepartmentTree()->topLevelItemCount(), 1);
}

// The user picks the second project while the first one's categories are
// still loading (the table is locked): the late answer for the first
// project is dropped and the tree is the second project's alone.
TEST_F(SessionStack, AProjectSwitchDropsTheSlowLoadOfTheProjectBefore)
{
    SetUser("admin");
    db->Exec("lock tables category write");
    PostMessage(frame->Handle(), WM_LOGGED_IN);
    const bool loading = PumpUntil([&] { return LogHas("begin:getCategoryTree"); }, 60000);
    ASSERT_EQ(frame->AllowedProjects().size(), 2u);
    PickProject(1);
    ASSERT_TRUE(PumpUntil([] { return GetCurrentProjectId() == 2; }));
    db->Exec("unlock tables");
    ASSERT_TRUE(loading);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn(); }, 60000));
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"第二项目", "  家装(1)"}));
    EXPECT_EQ(GetCurrentProjectId(), 2);
    EXPECT_EQ(frame->CategoryPane()->ProjectBar()->Combo()->currentIndex(), 1);
    EXPECT_EQ(frame->Session().groupUrls, "second.example");
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
}

// Switching from a signed-in project closes its monitors and loads the other
// one's tree; picking the current project again does nothing.
TEST_F(SessionStack, AProjectSwitchLoadsTheOtherProjectsTree)
{
    ASSERT_TRUE(SignIn("admin"));
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    PickProject(0);
    QCoreApplication::sendPostedEvents();  // the pick's message is handled
    EXPECT_TRUE(frame->IsSignedIn());
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
    EXPECT_FALSE(monitor.isNull());

    PickProject(1);
    ASSERT_TRUE(PumpUntil([&] { return TreeTexts() == std::vector<std::string>{"第二项目", "  家装(1)"}; }, 60000));
    EXPECT_TRUE(PumpUntil([&] { return monitor.isNull(); }));
    EXPECT_EQ(frame->Session().groupUrls, "second.example");
    EXPECT_FALSE(frame->ProgressDialog()->isVisible());
}

} // namespace
