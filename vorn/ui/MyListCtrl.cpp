/*
 * Shows rows of text in columns as a flat list that keeps one picked row of its own instead of
 * Qt's selection. A left press paints that row white on blue, clears the old one and posts the row
 * to the owner window. Insertions and deletions shift pickedRow_ so it keeps pointing at the same
 * row. Every colouring goes through ShowPicked, which ignores rows that do not exist.
 */
#include "MyListCtrl.h"

#include "Fonts.h"
#include "Messages.h"

#include <QMouseEvent>

CMyListCtrl::CMyListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Qt's selection stays off, so a row looks picked only through the colours ShowPicked sets.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setFont(SongFont());
    setColumnCount(0);
}

void CMyListCtrl::InsertColumn(int column, const QString& title, int width)
{
    QStringList titles;
    for (int i = 0; i < columnCount(); ++i)
        titles << headerItem()->text(i);
    // The header is rebuilt from its current labels with the new title inserted at the clamped
    // position, so a column index past the end appends the column.
    titles.insert(std::clamp(column, 0, int(titles.size())), title);
    setColumnCount(int(titles.size()));
    setHeaderLabels(titles);
    setColumnWidth(column, width);
}

int CMyListCtrl::InsertItem(int row, const QString& text)
{
    row = std::clamp(row, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem({text});
    insertTopLevelItem(row, item);
    // A pick at or after the insertion point moves down one: with row 3 picked, inserting at row 2
    // makes the pick row 4.
    if (pickedRow_ >= row)
        ++pickedRow_;
    return row;
}

void CMyListCtrl::SetItemText(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

QString CMyListCtrl::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void CMyListCtrl::DeleteItem(int row)
{
    delete takeTopLevelItem(row);
    if (pickedRow_ == row)
        pickedRow_ = -1;
    else if (pickedRow_ > row)
        --pickedRow_;
}

void CMyListCtrl::ClearPick()
{
    ShowPicked(pickedRow_, false);
    pickedRow_ = -1;
    setCurrentItem(nullptr);
}

void CMyListCtrl::DeleteAllItems()
{
    clear();
    pickedRow_ = -1;
}

int CMyListCtrl::RowAt(const QPoint& point) const
{
    const QTreeWidgetItem* item = itemAt(point);
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void CMyListCtrl::ShowPicked(int row, bool picked)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    for (int column = 0; column < columnCount(); ++column) {
        item->setBackground(column, picked ? QBrush(QColor(30, 144, 255)) : QBrush());
        item->setForeground(column, picked ? QBrush(Qt::white) : QBrush());
    }
}

// The pick follows only these rules; the list's own click handling does not
// run.
void CMyListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int row = RowAt(event->position().toPoint());
    // A press beside the rows gives -1, which ShowPicked ignores, so the old pick is cleared and
    // nothing new is painted.
    ShowPicked(pickedRow_, false);
    ShowPicked(row, true);
    PostMessage(owner_, WM_LIST_ROW_PICKED, WPARAM(row), 0);
    pickedRow_ = row;
}

void CMyListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const int row = RowAt(event->position().toPoint());
    if (row != -1)
        PostMessage(owner_, WM_LIST_ROW_PICKED, WPARAM(row), 1);
    pickedRow_ = row;
}
