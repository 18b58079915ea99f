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

constexpr unsigned kCallersStyle = CTreeListCtrl::TVS_HASBUTTONS | CTreeListCtrl::TVS_HASLINES |
                                   CTreeListCtrl::TVS_LINESATROOT | CTreeListCtrl::TVS_FULLROWSELECT;
constexpr unsigned kCallersExtendedStyle =
    CTreeListCtrl::TLS_EX_GRIDLINES | CTreeListCtrl::TLS_EX_ALTROWS | CTreeListCtrl::TLS_EX_CELLSELECT;

// The control as its callers set it up: four variable columns, shown.
class TreeListTest : public ::testing::Test {
protected:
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
        const int y = visibleRow * tree->RowHeight() + tree->RowHeight() / 2;
        return {tree->header()->sectionViewportPosition(column) + 40, y};
    }

    std::unique_ptr<CTreeListCtrl> tree;
};

TEST_F(TreeListTest, HandlesAreNeverGivenAgain)
{
    std::set<HTREEITEM> seen;
    for (int round = 0; round < 3; ++round) {
        const std::vector<HTREEITEM> old(seen.begin(), seen.end());
        for (const HTREEITEM item : tree->InsertItems(kNoTreeItem, {{"a"}, {"b"}, {"c"}})) {
            EXPECT_NE(item, kNoTreeItem);
            EXPECT_TRUE(seen.insert(item).second) << "handle " << item << " given twice";
        }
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
    EXPECT_EQ(tree->GetCount(), 4);
    EXPECT_EQ(tree->GetItemText(rows[0], 0), "w1");
    EXPECT_EQ(tree->GetItemText(rows[0], 2), "t1");
    EXPECT_EQ(tree->GetItemText(rows[1], 1), "");
    EXPECT_EQ(tree->GetItemText(rows[2], 3), "ok");
    EXPECT_EQ(tree->GetItemText(rows[2], 4), "");
    EXPECT_TRUE(tree->InsertItems(root + 1000, {{"orphan"}}).empty());
    EXPECT_EQ(tree->InsertItem("orphan", root + 1000), kNoTreeItem);

    EXPECT_TRUE(tree->SetItemText(rows[1], QString::fromUtf8("不合格"), 3));
    EXPECT_EQ(tree->GetItemText(rows[1], 3), QString::fromUtf8("不合格"));
    EXPECT_FALSE(tree->SetItemText(rows[1], "x", 4));
    EXPECT_FALSE(tree->SetItemText(rows[1], "x", -1));
}

TEST_F(TreeListTest, BatchTextsSetOneColumnAndPassOverItemsThatAreGone)
{
    const HTREEITEM root = tree->InsertItem("root");
    tree->Expand(root, CTreeListCtrl::TVE_EXPAND);
    const std::vector<HTREEITEM> rows = tree->InsertItems(root, {{"w1"}, {"w2"}});
    tree->SetItemTexts(3, {{rows[0], QString::fromUtf8("合格")}, {root + 1000, "gone"},
                           {rows[1], QString::fromUtf8("不合格")}});
    tree->SetItemTexts(4, {{rows[0], "beyond the columns"}});
    EXPECT_EQ(tree->GetItemText(rows[0], 3), QString::fromUtf8("合格"));
    EXPECT_EQ(tree->GetItemText(rows[1], 3), QString::fromUtf8("不合格"));
    EXPECT_EQ(tree->GetItemText(rows[0], 4), "");
}

TEST_F(TreeListTest, TheThirtyThirdColumnIsRefused)
{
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
    const QPoint divider(mixed.header()->sectionViewportPosition(2) - 1, mixed.header()->height() / 2);
    const int before = mixed.GetColumnWidth(1);
    QTest::mousePress(header, Qt::LeftButton, {}, divider);
    QTest::mouseMove(header, divider + QPoint(40, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, divider + QPoint(40, 0));
    EXPECT_EQ(mixed.GetColumnWidth(1), before + 40);
    const int apart = mixed.GetColumnWidth(1) - mixed.GetColumnWidth(2);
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
        for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index))
            ++rows;
        return rows;
    };
    EXPECT_EQ(visibleRows(), 3 + 3 + 3);
    EXPECT_TRUE(tree->Expand(roots[0], CTreeListCtrl::TVE_COLLAPSE));
    EXPECT_FALSE(tree->IsExpanded(roots[0]));
    EXPECT_EQ(visibleRows(), 3 + 3);
    EXPECT_TRUE(tree->Expand(roots[2], CTreeListCtrl::TVE_TOGGLE));
    EXPECT_TRUE(tree->IsExpanded(roots[2]));
    EXPECT_EQ(visibleRows(), 3 + 6);
    EXPECT_TRUE(tree->Expand(roots[2], CTreeListCtrl::TVE_TOGGLE));
    EXPECT_EQ(visibleRows(), 3 + 3);

    // A click on the plus box of the collapsed first root opens it.
    const QPoint plus(7, tree->RowHeight() / 2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, plus);
    EXPECT_TRUE(tree->IsExpanded(roots[0]));
}

TEST_F(TreeListTest, DeleteAllEmptiesTheTreeAndTheSelection)
{
    const std::vector<HTREEITEM> roots = AddRoots();
    ASSERT_TRUE(tree->SelectItem(roots[1], 2));
    EXPECT_EQ(tree->GetSelectedItem(), roots[1]);
    tree->DeleteAllItems();
    EXPECT_EQ(tree->GetCount(), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->GetSelectedItem(), kNoTreeItem);
    EXPECT_FALSE(tree->ItemExists(roots[0]));
    EXPECT_NE(tree->InsertItem("again"), kNoTreeItem);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST_F(TreeListTest, ClicksAndKeysMoveTheSelectedCell)
{
    const std::vector<HTREEITEM> roots = AddRoots();
    tree->setFocus();
    // Row 1 is the first child of the first root.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
    const HTREEITEM firstChild = tree->GetSelectedItem();
    EXPECT_EQ(tree->GetItemText(firstChild, 0), QString::fromUtf8("保险"));
    EXPECT_EQ(tree->GetSelectedColumn(), 2);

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
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, tree->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &event);
    };
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(bar->value(), 2);
    wheel(-240, Qt::NoModifier);
    EXPECT_EQ(bar->value(), 6);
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
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint at = CellCentre(0, column);
        QHelpEvent event(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(1), longText);
    EXPECT_EQ(hover(2), QString());
    // Wide enough for the whole text: no tooltip.
    tree->header()->resizeSection(1, tree->fontMetrics().horizontalAdvance(longText) + 20);
    EXPECT_EQ(hover(1), QString());
}

// Pixels of a picture of the control in its callers' style: dotted lines and
// boxes in the tree column, grid lines, alternating rows, and the selection
// only on the selected cell. Saved for people to look at.
TEST_F(TreeListTest, PictureShowsLinesGridAndAlternatingRows)
{
    const std::vector<HTREEITEM> roots = AddRoots();
    const HTREEITEM nested = tree->InsertItems(roots[1], {{"车险", "丁", "2024-05-04"}}).front();
    tree->InsertItem(QString::fromUtf8("商业险"), nested);
    tree->Expand(nested, CTreeListCtrl::TVE_EXPAND);
    tree->setFocus();
    tree->SelectItem(tree->InsertItems(roots[0], {{"基金", "戊", "2024-05-05"}}).front(), 1);
    QApplication::processEvents();

    const QImage shot = tree->grab().toImage();
    const QString folder = QStringLiteral(VORN_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/tree-list.png")));

    const QImage view = tree->viewport()->grab().toImage();
    auto pixel = [&](int x, int y) { return view.pixel(x, y); };
    const int h = tree->RowHeight();
    const QPalette palette = tree->palette();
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
    EXPECT_TRUE((pixel(line, y) == dot.rgb()) != (pixel(line, y + 1) == dot.rgb()));
    // The selected cell alone shows the highlight.
    const QRect selected = tree->visualRect(tree->currentIndex());
    EXPECT_EQ(pixel(selected.left() + 2, selected.center().y()), palette.color(QPalette::Highlight).rgb());
    const QRect sameRow = tree->visualRect(tree->currentIndex().siblingAtColumn(2));
    EXPECT_NE(pixel(sameRow.left() + 2, sameRow.center().y()), palette.color(QPalette::Highlight).rgb());
}

} // namespace
