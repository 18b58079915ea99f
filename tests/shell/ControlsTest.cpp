/*
 * These tests drive the shell's widgets directly and check what each one reports: the tree
 * control's item handles, expansion, context-menu enabling and notifications; the list control's
 * row picking; the progress dialog's bar cycle; the category edit dialog's name handling; and the
 * dialogs' window flags. Messages sent to a notify or owner window land in a MessageSink, and
 * Take() returns them in order while emptying it. Message boxes are captured by a
 * MessageBoxRecorder instead of being shown.
 */
#include "CategoryEditDlg.h"
#include "LoginDlg.h"
#include "MessageBox.h"
#include "MessageSink.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "MyMFCShellTreeCtrl.h"
#include "ProgressDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <typeinfo>
#include <vector>

namespace {

using Records = std::vector<MessageSink::Record>;

// Each parameter pairs a tree control id with the message that selection in that tree is expected
// to send.
class Tree : public ::testing::TestWithParam<std::pair<int, unsigned int>> {};

TEST_P(Tree, SelectionIsToldByTheTreesControlId)
{
    const auto [controlId, message] = GetParam();
    MessageSink notify;
    CMyMFCShellTreeCtrl tree(controlId);
    tree.SetNotifyWnd(notify.Handle());
    const HTREEITEM root = tree.InsertItem("项目");
    const HTREEITEM child = tree.InsertItem("分类", root);
    tree.SelectItem(child);
    tree.SelectItem(root);
    // Each selection sends one record carrying the newly selected item as wParam and 0 as lParam,
    // in the order the selections happened.
    EXPECT_EQ(notify.Take(), (Records{{message, child, 0}, {message, root, 0}}));
}

// Ids 341 and 346 both report category selection, while 342 reports department selection.
INSTANTIATE_TEST_SUITE_P(Trees, Tree,
                         ::testing::Values(std::pair{341, WM_CATEGORY_TREE_SELECTED},
                                           std::pair{342, WM_DEPARTMENT_TREE_SELECTED},
                                           std::pair{346, WM_CATEGORY_TREE_SELECTED}));

TEST(TreeCtrl, ItemHandlesStayValidAndAreNotReused)
{
    CMyMFCShellTreeCtrl tree(341);
    const HTREEITEM root = tree.InsertItem("根");
    const HTREEITEM a = tree.InsertItem("甲", root);
    const HTREEITEM b = tree.InsertItem("乙", root);
    const HTREEITEM aa = tree.InsertItem("甲甲", a);
    // The third argument places the new item after a, between a and b, as the child order below
    // confirms.
    const HTREEITEM between = tree.InsertItem("丙", root, a);
    EXPECT_EQ(tree.GetChildItems(root), (std::vector<HTREEITEM>{a, between, b}));
    EXPECT_EQ(tree.GetParentItem(aa), a);
    EXPECT_EQ(tree.GetRootItem(), root);
    tree.DeleteItem(a);
    EXPECT_FALSE(tree.ItemExists(a));
    EXPECT_FALSE(tree.ItemExists(aa)) << "the subtree goes with its item";
    EXPECT_TRUE(tree.SetItemText(b, "乙二"));
    EXPECT_EQ(tree.GetItemText(b), "乙二");
    const HTREEITEM again = tree.InsertItem("丁", root);
    EXPECT_NE(again, a);
    EXPECT_NE(again, aa);
    // a was deleted above, so inserting under it yields kNoTreeItem rather than a new item.
    EXPECT_EQ(tree.InsertItem("无", a), kNoTreeItem) << "no parent, no item";
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetRootItem(), kNoTreeItem);
    EXPECT_FALSE(tree.ItemExists(b));
}

TEST(TreeCtrl, ExpandAllReachesEveryDescendant)
{
    CMyMFCShellTreeCtrl tree(341);
    const HTREEITEM root = tree.InsertItem("根");
    const HTREEITEM a = tree.InsertItem("甲", root);
    tree.InsertItem("甲甲", a);
    // With kNoTreeItem as the start, the whole tree is expanded. Collapsing from a then leaves the
    // root expanded.
    tree.ExpandAll(kNoTreeItem, true);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(tree.topLevelItem(0)->child(0)->isExpanded());
    tree.ExpandAll(a, false);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree.topLevelItem(0)->child(0)->isExpanded());
}

TEST(TreeCtrl, OnTheRootOnlyNewCategoryIsEnabledAndMovingNeverIs)
{
    CMyMFCShellTreeCtrl tree(341);
    bool administrator = false;
    tree.SetAdministratorCheck([&] { return administrator; });
    for (int command : {31111, 31114, 31117})
        EXPECT_FALSE(tree.MenuCommandState(command).enabled) << "nothing selected: " << command;
    const HTREEITEM root = tree.InsertItem("项目");
    const HTREEITEM child = tree.InsertItem("分类", root);
    // With the root selected, only 31111 is enabled out of 31111 to 31117. With a child selected,
    // all of them except 31113 are enabled.
    tree.SelectItem(root);
    EXPECT_TRUE(tree.MenuCommandState(31111).enabled);
    for (int command = 31112; command <= 31117; ++command)
        EXPECT_FALSE(tree.MenuCommandState(command).enabled) << command;
    tree.SelectItem(child);
    for (int command = 31111; command <= 31117; ++command)
        EXPECT_EQ(tree.MenuCommandState(command).enabled, command != 31113) << command;
    // Commands 32787 to 32789 follow the administrator check passed in above and are read again on
    // every query. After the tree is emptied, 32787 stays enabled and 32788 does not.
    for (int command : {32787, 32788, 32789})
        EXPECT_FALSE(tree.MenuCommandState(command).enabled) << "not an administrator: " << command;
    administrator = true;
    for (int command : {32787, 32788, 32789})
        EXPECT_TRUE(tree.MenuCommandState(command).enabled) << command;
    tree.DeleteAllItems();
    EXPECT_TRUE(tree.MenuCommandState(32787).enabled);
    EXPECT_FALSE(tree.MenuCommandState(32788).enabled) << "editing needs a project root";
}

TEST(TreeCtrl, MenuCommandsGoToTheNotifyWindowAndRightClickSelects)
{
    MessageSink notify;
    CMyMFCShellTreeCtrl tree(341);
    tree.SetNotifyWnd(notify.Handle());
    const HTREEITEM root = tree.InsertItem("项目");
    const HTREEITEM child = tree.InsertItem("分类", root);
    tree.ExpandAll(kNoTreeItem, true);
    tree.resize(200, 200);
    tree.show();
    const QRect childRect = tree.visualItemRect(tree.topLevelItem(0)->child(0));
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, childRect.center());
    EXPECT_EQ(tree.GetSelectedItem(), child);
    // This drops the selection notice from the right click, so that only menu commands are
    // compared afterwards.
    notify.Take();

    auto menu = tree.MakeContextMenu();
    QStringList labels;
    // Every enabled action is triggered in menu order. This yields one WM_TREE_MENU_COMMAND per
    // enabled id, with the id as wParam.
    for (QAction* action : menu->actions()) {
        labels << action->text();
        if (action->isEnabled())
            action->trigger();
    }
    EXPECT_EQ(labels, QStringList({"新建分类", "编辑分类", "转移结点", "删除分类", "添加关键词",
                                   "清空关键词", "导出关键词", "新建项目", "编辑项目", "删除项目"}));
    Records expected;
    for (WPARAM command = 31111; command <= 31117; ++command)
        if (command != 31113)  // moving a category: disabled
            expected.push_back({WM_TREE_MENU_COMMAND, command, 0});
    EXPECT_EQ(notify.Take(), expected);
}

TEST(MyListCtrl, ClickOutsideTheRowsClearsThePickAndTellsMinusOne)
{
    MessageSink owner;
    CMyListCtrl list;
    list.SetOwner(owner.Handle());
    list.InsertColumn(0, "账号", 120);
    list.InsertColumn(1, "上次登录", 120);
    list.InsertItem(0, "alice");
    list.InsertItem(1, "bob");
    list.SetItemText(1, 1, "2024-01-01");
    list.resize(300, 200);
    list.show();
    const QPoint bob = list.visualItemRect(list.topLevelItem(1)).center();
    // This point sits 5 pixels above the bottom of a 200-pixel-tall list that holds two rows, so
    // it falls below every row.
    const QPoint empty(20, list.viewport()->height() - 5);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, bob);
    EXPECT_EQ(list.PickedRow(), 1);
    // A picked row is painted with this fill colour, and a click beside the rows removes the brush
    // again.
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), QColor(30, 144, 255));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(list.PickedRow(), -1);
    EXPECT_EQ(list.topLevelItem(1)->background(0).style(), Qt::NoBrush);
    auto records = owner.Take();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (MessageSink::Record{WM_LIST_ROW_PICKED, 1, 0}));
    // A click outside the rows reports the row as -1.
    EXPECT_EQ(int(records[1].wParam), -1);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, empty);
    for (const auto& record : owner.Take())
        EXPECT_EQ(record.lParam, 0) << "a double click beside the rows is no double click";
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, bob);
    records = owner.Take();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), (MessageSink::Record{WM_LIST_ROW_PICKED, 1, 1}));
}

TEST(ProgressDlg, BarRunsFromOneToNinetyNineAndStartsAgain)
{
    CProgressDlg dialog;
    std::vector<int> values;
    for (int i = 0; i < 100; ++i) {
        // Over 100 steps the bar climbs from 1 to 99, and the hundredth step wraps it back to 1.
        dialog.Step();
        values.push_back(dialog.BarValue());
    }
    EXPECT_EQ(values.front(), 1);
    EXPECT_EQ(values[98], 99);
    EXPECT_EQ(values[99], 1);
    dialog.Start();
    EXPECT_TRUE(dialog.IsRunning());
    dialog.StopBar();
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_TRUE(dialog.isVisible()) << "cancel only stops the bar";
    dialog.Finish();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CategoryEditDlg, OkKeepsTheEnteredNameAndCancelNothing)
{
    CCategoryEditDlg dialog;
    dialog.SetInitialName("旧名");
    dialog.SetCaption("编辑分类");
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "旧名");
    edit->setText("新名");
    // Rejecting keeps no name even though the edit was changed. Accepting afterwards stores the
    // edit's text.
    dialog.reject();
    EXPECT_EQ(dialog.GetName(), "");
    dialog.accept();
    EXPECT_EQ(dialog.GetName(), "新名");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A name is trimmed of blanks before the empty check: blanks alone are no
// name.
TEST(CategoryEditDlg, OkTrimsTheNameAndRefusesABlankOne)
{
    // The first case has a leading space and tab and a trailing U+3000. These are trimmed, while
    // the inner space is kept.
    const struct {
        QString typed;
        QString name;  // empty when refused
    } cases[] = {
        {QStringLiteral(" \t新 名\u3000"), QStringLiteral("新 名")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("\u3000\t"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case means Calls() counts only that case's boxes.
        MessageBoxRecorder boxes;
        CCategoryEditDlg dialog;
        dialog.show();
        dialog.findChild<QLineEdit*>()->setText(c.typed);
        dialog.accept();
        EXPECT_EQ(dialog.GetName(), c.name) << c.typed.toStdString();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, !c.name.isEmpty()) << c.typed.toStdString();
        if (c.name.isEmpty()) {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, L"请填写分类名称！");
            // A refused name shows one box and leaves the dialog open instead of closing it.
            EXPECT_TRUE(dialog.isVisible());
        }
    }
}

TEST(CategoryEditDlg, ItsButtonsAreChineseAndTheFirstAccepts)
{
    CCategoryEditDlg dialog;
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        texts << button->text();
    EXPECT_EQ(texts, (QStringList{"确定", "取消"}));
    dialog.findChild<QLineEdit*>()->setText("新名");
    // The first button found is the one that accepts, using whatever name the edit holds.
    dialog.findChildren<QPushButton*>().front()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetName(), "新名");
}

// The WM is asked for a title and a close button only, and the dialog keeps
// the size it shows with, so that no WM offers to maximise it.
TEST(Dialogs, HaveNoMinimiseOrMaximiseButton)
{
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<CCategoryEditDlg>());
    dialogs.push_back(std::make_unique<CLoginDlg>());
    dialogs.push_back(std::make_unique<CProgressDlg>());
    for (const auto& dialog : dialogs) {
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << typeid(*dialog).name();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << typeid(*dialog).name();
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) << typeid(*dialog).name();
        dialog->show();
        // Once shown, each dialog's minimum and maximum sizes both equal its current size, so the
        // size is fixed.
        EXPECT_EQ(dialog->minimumSize(), dialog->size()) << typeid(*dialog).name();
        EXPECT_EQ(dialog->maximumSize(), dialog->size()) << typeid(*dialog).name();
        dialog->hide();
    }
}

} // namespace
