/*
 * Exercises CTreeListCtrl as a shown widget against figures worked out from its rows and sizes.
 * The tests cover item handles, batch inserts and texts, variable columns filling the viewport,
 * expanding, single-cell selection by mouse and keys, wheel and key scrolling, tooltips on clipped
 * text, and a rendered picture checked pixel by pixel. TreeListTest builds the control in its
 * callers' styles with four variable columns and waits until it is exposed, so sizes and grabs are
 * real. TreeListKeyTest adds five roots of eight rows and sizes the view to hold eight rows, and
 * the scroll-bar values it checks count rows.
 */
#include "TreeListCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <set>

namespace {

// These tree style bits, together with the extended ones below, are what
// PictureShowsLinesGridAndAlternatingRows checks in pixels: buttons, dotted lines, grid lines,
// alternating rows and a highlight on one cell only.
constexpr unsigned kCallersStyle = CTreeListCtrl::TVS_HASBUTTONS | CTreeListCtrl::TVS_HASLINES |
                                   CTreeListCtrl::TVS_LINESATROOT | CTreeListCtrl::TVS_FULLROWSELECT;
constexpr unsigned kCallersExtendedStyle =
    CTreeListCtrl::TLS_EX_GRIDLINES | CTreeListCtrl::TLS_EX_ALTROWS | CTreeListCtrl::TLS_EX_CELLSELECT;

// The control as its callers set it up: four variable columns, shown.
class TreeListTest : public ::testing::Test {
protected:
    // Columns inserted without a width are variable and fill the 600-pixel-wide control between
    // them.
    void SetUp() override
    {
        tree = std::make_unique<CTreeListCtrl>(kCallersStyle);
        tree->SetExtendedStyle(kCallersExtendedStyle);
        for (const char* title : {"关键字", "信息指纹", "时间", "检测情况"})
            tree->InsertColumn(QString::fromUtf8(title));
        tree->resize(600, 300);
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    }

    // Three roots of three rows each, the first two expanded.
    std::vector<HTREEITEM> AddRoots()
    {
        // Each root gets three children. With roots 0 and 1 expanded, 1 + 3 + 1 + 3 + 1 = 9 rows
        // are visible.
        std::vector<HTREEITEM> roots;
        for (const char* name : {"重要关键词", "次重要关键词", "普通关键词"}) {
            const HTREEITEM root = tree->InsertItem(QString::fromUtf8(name));
            tree->InsertItems(root, {{"保险", "甲,乙", "2024-05-01"}, {"理财", "", "2024-05-02"},
                                     {"贷款", "丙", "2024-05-03"}});
            roots.push_back(root);
        }
        tree->Expand(roots[0], CTreeListCtrl::TVE_EXPAND);
        tree->Expand(roots[1], CTreeListCtrl::TVE_EXPAND);
        return roots;
    }

    // The centre of a cell in viewport coordinates.
    QPoint CellCentre(int visibleRow, int column)
    {
        // Assumes the view is scrolled to the top. The point is 40 pixels into the column, so it
        // falls inside any column wider than that.
        const int y = visibleRow * tree->RowHeight() + tree->RowHeight() / 2;
        return {tree->header()->sectionViewportPosition(column) + 40, y};
    }

    std::unique_ptr<CTreeListCtrl> tree;
};

TEST_F(TreeListTest, HandlesAreNeverGivenAgain)
{
    std::set<HTREEITEM> seen;
    for (int round = 0; round < 3; ++round) {
        // Handles from earlier rounds, all deleted by DeleteAllItems at the end of their round.
        const std::vector<HTREEITEM> old(seen.begin(), seen.end());
        // kNoTreeItem as the parent inserts top-level rows. A set insert that fails means a handle
        // was handed out again after being deleted.
        for (const HTREEITEM item : tree->InsertItems(kNoTreeItem, {{"a"}, {"b"}, {"c"}})) {
            EXPECT_NE(item, kNoTreeItem);
            EXPECT_TRUE(seen.insert(item).second) << "handle " << item << " given twice";
        }
        // A deleted handle is refused by every call: none of them acts on a row that took its
        // place.
        for (const HTREEITEM gone : old) {
            EXPECT_FALSE(tree->ItemExists(gone));
            EXPECT_FALSE(tree->SetItemText(gone, "x", 1));
            EXPECT_FALSE(tree->Expand(gone, CTreeListCtrl::TVE_EXPAND));
            EXPECT_FALSE(tree->SelectItem(gone));
        }
        tree->DeleteAllItems();
    }
}

TEST_F(TreeListTest, BatchInsertGivesEveryCellItsText)
{
    const HTREEITEM root = tree->InsertItem("root");
    const std::vector<HTREEITEM> rows =
        tree->InsertItems(root, {{"w1", "f1", "t1"}, {"w2"}, {"w3", "f3", "t3", "ok", "beyond the columns"}});
    ASSERT_EQ(rows.size(), 3u);
    // One root and three rows. Texts past the fourth column are dropped, and a short list leaves
    // the other cells empty.
    EXPECT_EQ(tree->GetCount(), 4);
    EXPECT_EQ(tree->GetItemText(rows[0], 0), "w1");
    EXPECT_EQ(tree->GetItemText(rows[0], 2), "t1");
    EXPECT_EQ(tree->GetItemText(rows[1], 1), "");
    EXPECT_EQ(tree->GetItemText(rows[2], 3), "ok");
    EXPECT_EQ(tree->GetItemText(rows[2], 4), "");
    // A parent handle that was never given out inserts nothing, whether one row or many.
    EXPECT_TRUE(tree->InsertItems(root + 1000, {{"orphan"}}).empty());
    EXPECT_EQ(tree->InsertItem("orphan", root + 1000), kNoTreeItem);

    EXPECT_TRUE(tree->SetItemText(rows[1], QString::fromUtf8("不合格"), 3));
    EXPECT_EQ(tree->GetItemText(rows[1], 3), QString::fromUtf8("不合格"));
    // Column 4 is past the four columns, and -1 is below them; both are refused.
    EXPECT_FALSE(tree->SetItemText(rows[1], "x", 4));
    EXPECT_FALSE(tree->SetItemText(rows[1], "x", -1));
}

TEST_F(TreeListTest, BatchTextsSetOneColumnAndPassOverItemsThatAreGone)
{
    const HTREEITEM root = tree->InsertItem("root");
    tree->Expand(root, CTreeListCtrl::TVE_EXPAND);
    const std::vector<HTREEITEM> rows = tree->InsertItems(root, {{"w1"}, {"w2"}});
    // Sets one column for many rows at a time. The unknown handle is passed over and the row after
    // it still gets its text.
    tree->SetItemTexts(3, {{rows[0], QString::fromUtf8("合格")}, {root + 1000, "gone"},
                           {rows[1], QString::fromUtf8("不合格")}});
    // A column past the last one sets nothing.
    tree->SetItemTexts(4, {{rows[0], "beyond the columns"}});
    EXPECT_EQ(tree->GetItemText(rows[0], 3), QString::fromUtf8("合格"));
    EXPECT_EQ(tree->GetItemText(rows[1], 3), QString::fromUtf8("不合格"));
    EXPECT_EQ(tree->GetItemText(rows[0], 4), "");
}

TEST_F(TreeListTest, TheThirtyThirdColumnIsRefused)
{
    // The fixture's four columns plus these reach kMaxColumns; Qt's own columnCount must agree
    // with GetColumnCount.
    for (int column = 4; column < CTreeListCtrl::kMaxColumns; ++column)
        EXPECT_EQ(tree->InsertColumn(QString::number(column), 40), column);
    EXPECT_EQ(tree->InsertColumn("33"), -1);
    EXPECT_EQ(tree->GetColumnCount(), CTreeListCtrl::kMaxColumns);
    EXPECT_EQ(tree->columnCount(), CTreeListCtrl::kMaxColumns);
}

TEST_F(TreeListTest, VariableColumnsFillTheWidthAsTheControlResizes)
{
    CTreeListCtrl mixed(kCallersStyle);
    mixed.InsertColumn("fixed", 120);
    mixed.InsertColumn("a");
    mixed.InsertColumn("b");
    mixed.resize(500, 200);
    mixed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mixed));
    // processEvents delivers the resize before widths are read. The two variable columns may
    // differ by 1 pixel, the remainder of an odd share, and with the fixed 120 they fill the
    // viewport exactly.
    for (const int width : {500, 740, 380}) {
        mixed.resize(width, 200);
        QApplication::processEvents();
        const int client = mixed.viewport()->width();
        EXPECT_EQ(mixed.GetColumnWidth(0), 120) << width;
        EXPECT_NEAR(mixed.GetColumnWidth(1), mixed.GetColumnWidth(2), 1) << width;
        EXPECT_EQ(mixed.GetColumnWidth(0) + mixed.GetColumnWidth(1) + mixed.GetColumnWidth(2), client) << width;
    }
    // A width the user dragged stays as far apart from the other's; a later
    // resize fits both to the width again.
    QWidget* header = mixed.header()->viewport();
    // One pixel left of column 2's start is column 1's right edge, where a drag resizes column 1.
    const QPoint divider(mixed.header()->sectionViewportPosition(2) - 1, mixed.header()->height() / 2);
    const int before = mixed.GetColumnWidth(1);
    QTest::mousePress(header, Qt::LeftButton, {}, divider);
    QTest::mouseMove(header, divider + QPoint(40, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, divider + QPoint(40, 0));
    EXPECT_EQ(mixed.GetColumnWidth(1), before + 40);
    const int apart = mixed.GetColumnWidth(1) - mixed.GetColumnWidth(2);
    // A later resize shares the extra 100 pixels equally, so the 40-pixel gap between the columns
    // stays.
    mixed.resize(mixed.width() + 100, 200);
    QApplication::processEvents();
    EXPECT_EQ(mixed.GetColumnWidth(1) - mixed.GetColumnWidth(2), apart);
    EXPECT_EQ(mixed.GetColumnWidth(0) + mixed.GetColumnWidth(1) + mixed.GetColumnWidth(2),
              mixed.viewport()->width());
}

TEST_F(TreeListTest, ExpandCollapseAndToggleShowAndHideTheChildren)
{
    const std::vector<HTREEITEM> roots = AddRoots();
    auto visibleRows = [&] {
        int rows = 0;
        // Counts the rows reachable by indexBelow, which skips the children of collapsed items.
        for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index))
            ++rows;
        return rows;
    };
    EXPECT_EQ(visibleRows(), 3 + 3 + 3);
    // Collapsing root 0 hides its three children: 1 + 4 + 1 = 6 rows.
    EXPECT_TRUE(tree->Expand(roots[0], CTreeListCtrl::TVE_COLLAPSE));
    EXPECT_FALSE(tree->IsExpanded(roots[0]));
    EXPECT_EQ(visibleRows(), 3 + 3);
    // Toggling opens the collapsed root 2: 1 + 4 + 4 = 9. Toggling it again closes it.
    EXPECT_TRUE(tree->Expand(roots[2], CTreeListCtrl::TVE_TOGGLE));
    EXPECT_TRUE(tree->IsExpanded(roots[2]));
    EXPECT_EQ(visibleRows(), 3 + 6);
    EXPECT_TRUE(tree->Expand(roots[2], CTreeListCtrl::TVE_TOGGLE));
    EXPECT_EQ(visibleRows(), 3 + 3);

    // A click on the plus box of the collapsed first root opens it.
    const QPoint plus(7, tree->RowHeight() / 2);
    // x = 7 is the centre of the button box, the same point the picture test finds the minus at.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, plus);
    EXPECT_TRUE(tree->IsExpanded(roots[0]));
}

TEST_F(TreeListTest, DeleteAllEmptiesTheTreeAndTheSelection)
{
    const std::vector<HTREEITEM> roots = AddRoots();
    // Selecting a cell, here column 2, also makes its row the selected item.
    ASSERT_TRUE(tree->SelectItem(roots[1], 2));
    EXPECT_EQ(tree->GetSelectedItem(), roots[1]);
    tree->DeleteAllItems();
    EXPECT_EQ(tree->GetCount(), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->GetSelectedItem(), kNoTreeItem);
    EXPECT_FALSE(tree->ItemExists(roots[0]));
    // The tree is usable again after being emptied.
    EXPECT_NE(tree->InsertItem("again"), kNoTreeItem);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST_F(TreeListTest, ClicksAndKeysMoveTheSelectedCell)
{
    const std::vector<HTREEITEM> roots = AddRoots();
    tree->setFocus();
    // Row 1 is the first child of the first root.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
    // Row 1 is the first child of the first root, since that root is expanded.
    const HTREEITEM firstChild = tree->GetSelectedItem();
    EXPECT_EQ(tree->GetItemText(firstChild, 0), QString::fromUtf8("保险"));
    EXPECT_EQ(tree->GetSelectedColumn(), 2);

    // Left and Right move between columns and keep the row. Up and Down keep the column.
    QTest::keyClick(tree.get(), Qt::Key_Right);
    EXPECT_EQ(tree->GetSelectedItem(), firstChild);
    EXPECT_EQ(tree->GetSelectedColumn(), 3);
    QTest::keyClick(tree.get(), Qt::Key_Left);
    QTest::keyClick(tree.get(), Qt::Key_Left);
    EXPECT_EQ(tree->GetSelectedColumn(), 1);
    QTest::keyClick(tree.get(), Qt::Key_Down);
    EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem(), 0), QString::fromUtf8("理财"));
    EXPECT_EQ(tree->GetSelectedColumn(), 1);
    QTest::keyClick(tree.get(), Qt::Key_Home);
    EXPECT_EQ(tree->GetSelectedItem(), roots[0]);
    // End goes to the last visible row, the collapsed third root, not to its hidden children.
    QTest::keyClick(tree.get(), Qt::Key_End);
    EXPECT_EQ(tree->GetSelectedItem(), roots[2]);
}

TEST_F(TreeListTest, AWheelNotchScrollsTwoRowsAndNothingWithCtrl)
{
    for (int i = 0; i < 100; ++i)
        tree->InsertItem(QString::number(i));
    QApplication::processEvents();
    QScrollBar* bar = tree->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    const QPoint at = tree->viewport()->rect().center();
    // Sends the wheel event straight to the viewport, where scrolling is handled, with the given
    // delta and modifiers.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, tree->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &event);
    };
    // -120 is one notch down and scrolls two rows. -240 is two notches and scrolls four more, to
    // 6.
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(bar->value(), 2);
    wheel(-240, Qt::NoModifier);
    EXPECT_EQ(bar->value(), 6);
    // With Ctrl held the wheel scrolls nothing.
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 6);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(bar->value(), 4);
}

TEST_F(TreeListTest, OnlyAClippedTextShowsInATooltip)
{
    const QString longText = QString::fromUtf8("一个很长很长很长很长很长很长很长很长很长很长的信息指纹");
    tree->InsertItems(kNoTreeItem, {{"a", longText, "short"}});
    QApplication::processEvents();
    auto hover = [&](int column) {
        // Hides any tooltip left from an earlier hover and waits until it is gone, so a visible
        // tooltip afterwards can only come from this event.
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint at = CellCentre(0, column);
        QHelpEvent event(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The long text is clipped in its column and shows in full; "short" fits and shows no tooltip.
    EXPECT_EQ(hover(1), longText);
    EXPECT_EQ(hover(2), QString());
    // Wide enough for the whole text: no tooltip.
    tree->header()->resizeSection(1, tree->fontMetrics().horizontalAdvance(longText) + 20);
    EXPECT_EQ(hover(1), QString());
}

// Five roots of eight rows each, the first two expanded: 21 visible rows,
// in a view that fits exactly eight of them.
class TreeListKeyTest : public TreeListTest {
protected:
    static constexpr int kFit = 8;

    // Roots 0 and 1 open show 9 rows each, and roots 2 to 4 one row each: 9 + 9 + 3 = 21 visible
    // rows.
    void SetUp() override
    {
        TreeListTest::SetUp();
        for (int root = 0; root < 5; ++root) {
            const HTREEITEM item = tree->InsertItem(QStringLiteral("root %1").arg(root));
            std::vector<QStringList> children;
            for (int child = 0; child < 8; ++child)
                children.push_back({QStringLiteral("row %1.%2").arg(root).arg(child), "f", "t", "ok"});
            tree->InsertItems(item, children);
            tree->Expand(item, root < 2 ? CTreeListCtrl::TVE_EXPAND : CTreeListCtrl::TVE_COLLAPSE);
        }
        FitRows(kFit);
        // The page step counts whole rows only, so the extra half row from FitRows does not make a
        // page of nine.
        ASSERT_EQ(tree->verticalScrollBar()->pageStep(), kFit);
        tree->setFocus();
    }

    // The frame and header stay; the rows' area holds the rows and a half.
    void FitRows(int rows)
    {
        // The new height keeps the frame and header, then gives the rows' area rows x RowHeight
        // plus half a row.
        const int rowsArea = tree->viewport()->height();
        tree->resize(tree->width(), tree->height() - rowsArea + rows * tree->RowHeight() + tree->RowHeight() / 2);
        QApplication::processEvents();
    }

    QModelIndex Row(int row) const
    {
        // Walks down the visible rows and gives an invalid index once row passes the last one.
        QModelIndex index = tree->model()->index(0, 0);
        for (int at = 0; at < row && index.isValid(); ++at)
            index = tree->indexBelow(index);
        return index;
    }

    int RowOf(const QModelIndex& index) const
    {
        int row = 0;
        // Column 0 is compared on both sides, so a selected cell in any column is matched to its
        // row. A row that is not visible gives -1.
        for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at), ++row) {
            if (at.siblingAtColumn(0) == index.siblingAtColumn(0))
                return row;
        }
        return -1;
    }

    int SelectedRow() const
    {
        const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
        // -1 unless exactly one cell is selected, so a selection that spread over several cells
        // also fails.
        return selected.size() == 1 ? RowOf(selected.front()) : -1;
    }
};

// One key press: where the selection and the view start, and where they end.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int startRow;    // the selected row, in column 1
    int startFirst;  // the first visible row
    int row;         // the selected row after the key
    int first;       // the first visible row after it
    bool expanded;   // the start row's item afterwards
};

// Rows 0 and 9 are the expanded roots, 18-20 the collapsed ones; the view's
// last first row is 21 - 8 + 1 = 14; a page key moves 8 - 1 = 7 rows.
const KeyCase kKeyCases[] = {
    {"Backspace to the parent", Qt::Key_Backspace, {}, 5, 0, 0, 0, false},
    {"Backspace to a parent above the view", Qt::Key_Backspace, {}, 12, 10, 9, 9, false},
    {"Backspace on a root", Qt::Key_Backspace, {}, 9, 5, 9, 5, true},
    {"Ctrl+Backspace does nothing", Qt::Key_Backspace, Qt::ControlModifier, 5, 0, 5, 0, false},
    {"Ctrl+PageDown moves a page", Qt::Key_PageDown, Qt::ControlModifier, 3, 0, 3, 7, false},
    {"Ctrl+PageDown stops at the last position", Qt::Key_PageDown, Qt::ControlModifier, 3, 10, 3, 14, false},
    {"Ctrl+PageUp moves a page", Qt::Key_PageUp, Qt::ControlModifier, 3, 10, 3, 3, false},
    {"Ctrl+PageUp stops at the top", Qt::Key_PageUp, Qt::ControlModifier, 3, 2, 3, 0, false},
    {"Ctrl+Down moves a row", Qt::Key_Down, Qt::ControlModifier, 3, 0, 3, 1, false},
    {"Ctrl+Down stops at the last position", Qt::Key_Down, Qt::ControlModifier, 3, 14, 3, 14, false},
    {"Ctrl+Up leaves the selection out of view", Qt::Key_Up, Qt::ControlModifier, 3, 5, 3, 4, false},
    {"Ctrl+Up stops at the top", Qt::Key_Up, Qt::ControlModifier, 3, 0, 3, 0, false},
    {"Ctrl+Home to the top", Qt::Key_Home, Qt::ControlModifier, 12, 10, 12, 0, false},
    {"Ctrl+End to the last position", Qt::Key_End, Qt::ControlModifier, 3, 0, 3, 14, false},
    {"Ctrl+Space closes an open root", Qt::Key_Space, Qt::ControlModifier, 9, 0, 9, 0, false},
    {"Ctrl+Space opens a closed root", Qt::Key_Space, Qt::ControlModifier, 18, 11, 18, 11, true},
    {"Ctrl+Space on a leaf", Qt::Key_Space, Qt::ControlModifier, 3, 0, 3, 0, false},
    {"Space alone opens nothing", Qt::Key_Space, {}, 18, 11, 18, 11, false},
    {"PageDown moves the selection a page", Qt::Key_PageDown, {}, 3, 0, 10, 3, false},
    {"PageDown stops at the last row", Qt::Key_PageDown, {}, 17, 10, 20, 13, false},
    {"PageUp moves the selection a page", Qt::Key_PageUp, {}, 12, 10, 5, 5, false},
    {"End to the last row", Qt::Key_End, {}, 3, 0, 20, 13, false},
    {"Home to the first row", Qt::Key_Home, {}, 20, 13, 0, 0, false},
    {"Down below the view", Qt::Key_Down, {}, 7, 0, 8, 1, false},
};

TEST_F(TreeListKeyTest, KeysMoveTheSelectionOrOnlyTheView)
{
    // With 21 rows and 8 that fit, the last first row is 14. PageDown from row 3 with the view at
    // 0 moves the selection 7 rows to 10 and the view 7 to 3. From row 17 it stops on row 20, with
    // the view at 20 - 8 + 1 = 13. Down from row 7, the last one in view, scrolls one row.
    // Backspace on row 12 selects its root at row 9 and scrolls it into view.
    for (const KeyCase& test : kKeyCases) {
        SCOPED_TRACE(test.name);
        // Every case restarts from the same expansion, since the Ctrl+Space cases open or close a
        // root.
        for (int root = 0; root < 5; ++root)
            tree->topLevelItem(root)->setExpanded(root < 2);
        // The start cell is in column 1, and every case checks that the key leaves the column at
        // 1.
        const QModelIndex start = Row(test.startRow).siblingAtColumn(1);
        ASSERT_TRUE(start.isValid());
        tree->setCurrentIndex(start);
        tree->verticalScrollBar()->setValue(test.startFirst);
        // The start position must be reachable; 14 is the maximum here.
        ASSERT_EQ(tree->verticalScrollBar()->value(), test.startFirst);

        QTest::keyClick(tree.get(), test.key, test.modifiers);
        QApplication::processEvents();

        EXPECT_EQ(SelectedRow(), test.row);
        EXPECT_EQ(tree->currentIndex().column(), 1);
        EXPECT_EQ(tree->verticalScrollBar()->value(), test.first);
        // Only Ctrl+Space changes expansion. Backspace and a plain Space leave the start row as
        // they found it.
        EXPECT_EQ(tree->isExpanded(start.siblingAtColumn(0)), test.expanded);
    }
}

TEST_F(TreeListKeyTest, CtrlLeftAndRightMoveTheViewSixteenPixels)
{
    // A 2000-pixel column gives the horizontal bar room to move both ways from 100.
    tree->header()->resizeSection(1, 2000);
    QApplication::processEvents();
    tree->setCurrentIndex(Row(3).siblingAtColumn(1));
    QScrollBar* bar = tree->horizontalScrollBar();
    bar->setValue(100);
    // Ctrl+Right moves the view 16 pixels to 116; Ctrl+Left twice moves it to 84. The selected
    // cell stays put.
    QTest::keyClick(tree.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 116);
    QTest::keyClick(tree.get(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(tree.get(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 84);
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(tree->currentIndex().column(), 1);
}

// A click with Ctrl on the selected cell keeps it selected; on another
// cell it selects that one alone, as a plain click does.
TEST_F(TreeListKeyTest, CtrlClickOnTheSelectedCellKeepsIt)
{
    // At the top, the visible row passed to CellCentre is the row's index.
    tree->verticalScrollBar()->setValue(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CellCentre(3, 2));
    ASSERT_EQ(SelectedRow(), 3);
    // A Ctrl-click on the selected cell does not unselect it, and neither does a Ctrl
    // double-click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(3, 2));
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(tree->GetSelectedColumn(), 2);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(3, 2));
    EXPECT_EQ(SelectedRow(), 3);
    // A Ctrl-click on another cell selects that cell alone, with nothing added to the earlier
    // selection.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(5, 1));
    EXPECT_EQ(SelectedRow(), 5);
    EXPECT_EQ(tree->GetSelectedColumn(), 1);
}

// With ten rows and four that fit, the last first row is 7; rows that all
// fit leave the view at the top, exactly a page's worth can move one row.
TEST_F(TreeListKeyTest, TheViewScrollsOneRowPastTheLastPage)
{
    FitRows(4);
    ASSERT_EQ(tree->verticalScrollBar()->pageStep(), 4);
    struct Case {
        int rows;
        int last;
    };
    // The last first row is rows - 4 + 1 once more than 3 rows are shown: 10 gives 7, 5 gives 2,
    // and 4 gives 1, since four rows exactly scroll one. With 3 or 0 rows it is 0.
    for (const Case test : {Case{10, 7}, Case{5, 2}, Case{4, 1}, Case{3, 0}, Case{0, 0}}) {
        SCOPED_TRACE(test.rows);
        tree->DeleteAllItems();
        for (int row = 0; row < test.rows; ++row)
            tree->InsertItem(QString::number(row));
        QApplication::processEvents();
        EXPECT_EQ(tree->verticalScrollBar()->maximum(), test.last);
        QTest::keyClick(tree.get(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(tree->verticalScrollBar()->value(), test.last);
    }
    // Closing rows so that all fit takes the view back to the top.
    const HTREEITEM root = tree->InsertItem("root");
    tree->InsertItems(root, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    tree->Expand(root, CTreeListCtrl::TVE_EXPAND);
    QApplication::processEvents();
    QTest::keyClick(tree.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(tree->verticalScrollBar()->value(), 3);
    // Collapsed there is a single row, and the view goes back from 3 to 0.
    tree->Expand(root, CTreeListCtrl::TVE_COLLAPSE);
    QApplication::processEvents();
    EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
}

// Pixels of a picture of the control in its callers' style: dotted lines and
// boxes in the tree column, grid lines, alternating rows, and the selection
// only on the selected cell. Saved for people to look at.
TEST_F(TreeListTest, PictureShowsLinesGridAndAlternatingRows)
{
    const std::vector<HTREEITEM> roots = AddRoots();
    // A nested row under the second root, with a child of its own, expanded so a second level of
    // lines is drawn.
    const HTREEITEM nested = tree->InsertItems(roots[1], {{"车险", "丁", "2024-05-04"}}).front();
    tree->InsertItem(QString::fromUtf8("商业险"), nested);
    tree->Expand(nested, CTreeListCtrl::TVE_EXPAND);
    tree->setFocus();
    // A cell in column 1 of a new row under the first root, the one whose highlight is checked
    // below.
    tree->SelectItem(tree->InsertItems(roots[0], {{"基金", "戊", "2024-05-05"}}).front(), 1);
    QApplication::processEvents();

    const QImage shot = tree->grab().toImage();
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/tree-list.png")));

    // The viewport alone, so coordinates match the rows with no header or frame offset.
    const QImage view = tree->viewport()->grab().toImage();
    auto pixel = [&](int x, int y) { return view.pixel(x, y); };
    const int h = tree->RowHeight();
    const QPalette palette = tree->palette();
    // 5 pixels from the right edge lies in the last column, beyond any text. Row 0 shows Base and
    // row 1 ToolTipBase, the alternate row colour.
    const int rightOfText = view.width() - 5;
    EXPECT_EQ(pixel(rightOfText, h / 2), palette.color(QPalette::Base).rgb());
    EXPECT_EQ(pixel(rightOfText, h + h / 2), palette.color(QPalette::ToolTipBase).rgb());
    // A grid line under every row and at the left of every column.
    const QColor grid = view.pixelColor(rightOfText, h - 1);
    EXPECT_NE(grid, palette.color(QPalette::Base));
    EXPECT_EQ(pixel(rightOfText, 2 * h - 1), grid.rgb());
    EXPECT_EQ(pixel(tree->header()->sectionViewportPosition(2), h / 2), grid.rgb());
    // The first root's box: its outline and the minus of an open item.
    const int middle = (h - 1) / 2;
    EXPECT_EQ(pixel(7 - 4, middle), palette.color(QPalette::Dark).rgb());
    EXPECT_EQ(pixel(7, middle), palette.color(QPalette::Text).rgb());
    EXPECT_NE(pixel(7, middle - 2), palette.color(QPalette::Text).rgb());
    // The dotted line down from the first child to its siblings: every
    // other pixel.
    const int line = 19 + 7;
    const QColor dot = palette.color(QPalette::Dark);
    const int y = h + 1;
    // On a dotted line exactly one of two stacked pixels is the line colour.
    EXPECT_TRUE((pixel(line, y) == dot.rgb()) != (pixel(line, y + 1) == dot.rgb()));
    // The selected cell alone shows the highlight.
    const QRect selected = tree->visualRect(tree->currentIndex());
    // The highlight is on the selected cell in column 1 but not on column 2 of the same row, as
    // the cell-select style gives.
    EXPECT_EQ(pixel(selected.left() + 2, selected.center().y()), palette.color(QPalette::Highlight).rgb());
    const QRect sameRow = tree->visualRect(tree->currentIndex().siblingAtColumn(2));
    EXPECT_NE(pixel(sameRow.left() + 2, sameRow.center().y()), palette.color(QPalette::Highlight).rgb());
}

} // namespace
