// The session on the main frame against the real database: what sign-in
// loads, what a reset empties, and the category commands with their
// round trips, each test in a scratch database of its own.
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "ProgressDlg.h"
#include "ToolBarForCombox.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

using SessionStack = SessionFixture;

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

} // namespace
