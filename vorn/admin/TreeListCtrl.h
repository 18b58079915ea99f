#pragma once

#include "TreeItem.h"
#include "TreeListColumns.h"

#include <QStringList>
#include <QTreeWidget>

#include <unordered_map>
#include <utility>
#include <vector>

class TreeListItem;

// A tree whose items carry a text per column: column 0 is the tree column
// (dotted lines, plus and minus boxes, the item's text), the others hold one
// text cell per item. Items are named by handles that stay valid while the
// item lives and are never given again. Columns are added left to right,
// each with a fixed width or sharing the free width with the other variable
// columns; the user can drag their widths in the header.
//
//   CTreeListCtrl tree(CTreeListCtrl::TVS_HASBUTTONS | CTreeListCtrl::TVS_HASLINES |
//                      CTreeListCtrl::TVS_LINESATROOT | CTreeListCtrl::TVS_FULLROWSELECT);
//   tree.SetExtendedStyle(CTreeListCtrl::TLS_EX_GRIDLINES | CTreeListCtrl::TLS_EX_ALTROWS |
//                         CTreeListCtrl::TLS_EX_CELLSELECT);
//   tree.InsertColumn("关键字");                 // variable width
//   HTREEITEM root = tree.InsertItem("重要关键词");
//   tree.Expand(root, CTreeListCtrl::TVE_EXPAND);
//   HTREEITEM row = tree.InsertItem("word", root);
//   tree.SetItemText(row, "合格", 3);
//
// One cell at a time is selected (the caret cell) and only it shows the
// selection: the control always selects cells, as TLS_EX_CELLSELECT asks. A
// text cut off by its cell shows in a tooltip.
//
// Keys move the selected cell: Backspace to the parent's row, Page Up and
// Page Down by a page less one row. With Ctrl held only the view moves
// (Up, Down, Page Up, Page Down, Home, End, Left, Right), and Ctrl+Space
// opens or closes the selected item. The view scrolls one row past the last
// full page, leaving an empty row at the bottom.
//
// Items come and go only through these calls, on the UI thread; a loading
// thread posts its rows and the window adds them with InsertItems, a batch
// at a time.
class CTreeListCtrl : public QTreeWidget {
public:
    // Window styles.
    static constexpr unsigned TVS_HASBUTTONS = 0x1;
    static constexpr unsigned TVS_HASLINES = 0x2;
    static constexpr unsigned TVS_LINESATROOT = 0x4;
    // The whole cell is clickable; the only way this control works.
    static constexpr unsigned TVS_FULLROWSELECT = 0x1000;
    // Extended styles.
    static constexpr unsigned TLS_EX_GRIDLINES = 0x10000;
    static constexpr unsigned TLS_EX_ALTROWS = 0x20000;
    static constexpr unsigned TLS_EX_CELLSELECT = 0x40000;  // always on

    enum ExpandCode { TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3 };

    static constexpr int kVariableWidth = TreeListColumns::kVariableWidth;
    static constexpr int kMaxColumns = TreeListColumns::kMaxColumns;
    static constexpr int kIndent = 19;

    explicit CTreeListCtrl(unsigned style, QWidget* parent = nullptr);
    ~CTreeListCtrl() override;

    void SetExtendedStyle(unsigned extendedStyle);
    unsigned GetExtendedStyle() const { return extendedStyle_; }

    // The new column's index, or -1 beyond kMaxColumns.
    int InsertColumn(const QString& title, int width = kVariableWidth);
    int GetColumnCount() const { return columns_.Count(); }
    int GetColumnWidth(int column) const;

    // Appends an item under parent (kNoTreeItem: at the top level); 0 when
    // the parent is no item.
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent = kNoTreeItem);
    // Appends one item per row under parent, a row holding the texts of
    // columns 0, 1, …, in one step however many rows there are. The handles
    // in row order; none when the parent is no item.
    std::vector<HTREEITEM> InsertItems(HTREEITEM parent, const std::vector<QStringList>& rows);
    // False for no such item or column.
    bool SetItemText(HTREEITEM item, const QString& text, int column = 0);
    // Sets one cell of each item (items that are gone are passed over) and
    // repaints once: for a stream of results, without the per-cell
    // notification of SetItemText.
    void SetItemTexts(int column, const std::vector<std::pair<HTREEITEM, QString>>& texts);
    QString GetItemText(HTREEITEM item, int column = 0) const;
    bool ItemExists(HTREEITEM item) const { return items_.count(item) != 0; }
    int GetCount() const { return int(items_.size()); }
    void DeleteAllItems();

    // False for no such item.
    bool Expand(HTREEITEM item, ExpandCode code);
    bool IsExpanded(HTREEITEM item) const;

    // The selected item and the column of its caret cell; kNoTreeItem and 0
    // while nothing is selected.
    HTREEITEM GetSelectedItem() const;
    int GetSelectedColumn() const;
    // Makes the cell the selected one and scrolls it into view; false for
    // no such item or column.
    bool SelectItem(HTREEITEM item, int column = 0);

    bool HasStyle(unsigned style) const { return (style_ & style) != 0; }
    bool HasExtendedStyle(unsigned style) const { return (extendedStyle_ & style) != 0; }
    int RowHeight() const;
    // The background of the row whose top is at y in the viewport.
    QColor RowBackground(int y) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TreeListItem* Item(HTREEITEM item) const;
    TreeListItem* NewItem(const QStringList& texts);
    void ApplyColumnWidths();
    void OnSectionResized(int column, int width);
    void DrawGrid(QPainter* painter, const QRect& row) const;
    // The keys that move the view alone, and Ctrl+Space; false for others.
    bool HandleControlKey(int key);
    void SelectParentRow();
    // Rows a page key moves by: the rows that fit completely less one.
    int PageRows() const;
    void FitScrollRange();
    // The bottom row of the tree as shown; invalid without rows.
    QModelIndex LastShownRow() const;

    const unsigned style_;
    unsigned extendedStyle_ = TLS_EX_CELLSELECT;
    TreeListColumns columns_;
    int wheelRemainder_ = 0;
    HTREEITEM lastHandle_ = kNoTreeItem;
    std::unordered_map<HTREEITEM, TreeListItem*> items_;
};
