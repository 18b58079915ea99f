#include "TreeListCtrl.h"

#include "Fonts.h"
#include "TreeListDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

// An item that knows its handle, so the selected item's handle needs no
// search.
class TreeListItem : public QTreeWidgetItem {
public:
    TreeListItem(const QStringList& texts, HTREEITEM itemHandle)
        : QTreeWidgetItem(texts, UserType), handle(itemHandle)
    {
    }

    const HTREEITEM handle;
};

namespace {

// The button's centre sits this far into its indent cell.
constexpr int kButtonOffset = 7;
// The plus and minus boxes reach this far either side of their centre.
constexpr int kButtonHalf = 4;
// A wheel notch of 120 moves two rows.
constexpr int kWheelUnitsPerRow = 60;
// Ctrl+Left and Ctrl+Right move the view this far.
constexpr int kKeyScrollPixels = 16;

QBrush DottedBrush(const QColor& colour)
{
    // Every other pixel: the brush pattern is fixed to the viewport, so the
    // dots of neighbouring rows and of crossing lines stay in step.
    return QBrush(colour, Qt::Dense4Pattern);
}

bool HasNextSibling(const QModelIndex& index)
{
    return index.sibling(index.row() + 1, 0).isValid();
}

} // namespace

CTreeListCtrl::CTreeListCtrl(unsigned style, QWidget* parent) : QTreeWidget(parent), style_(style)
{
    setFont(SongFont());
    setItemDelegate(new TreeListDelegate(this));
    setRootIsDecorated(HasStyle(TVS_LINESATROOT));
    setIndentation(kIndent);
    setUniformRowHeights(true);
    setAnimated(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setAllColumnsShowFocus(false);
    setTextElideMode(Qt::ElideNone);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);

    // No column yet: the tree column spans the control and there is no header.
    setHeaderHidden(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { OnSectionResized(column, width); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { FitScrollRange(); });
}

CTreeListCtrl::~CTreeListCtrl() = default;

void CTreeListCtrl::SetExtendedStyle(unsigned extendedStyle)
{
    extendedStyle_ = extendedStyle | TLS_EX_CELLSELECT;
    // The row height follows the grid lines.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

int CTreeListCtrl::RowHeight() const
{
    const int height = std::max(10, fontMetrics().height() + 2);
    return HasExtendedStyle(TLS_EX_GRIDLINES) ? height + 1 : height;
}

// ---- columns ----

int CTreeListCtrl::InsertColumn(const QString& title, int width)
{
    const int column = columns_.Add(width, viewport()->width());
    if (column < 0)
        return -1;
    // The first column inserted is the tree column that was there already.
    setColumnCount(columns_.Count());
    headerItem()->setText(column, title);
    setHeaderHidden(false);
    ApplyColumnWidths();
    return column;
}

int CTreeListCtrl::GetColumnWidth(int column) const
{
    return column >= 0 && column < columns_.Count() ? header()->sectionSize(column) : 0;
}

void CTreeListCtrl::ApplyColumnWidths()
{
    if (columns_.Count() == 0)
        header()->resizeSection(0, viewport()->width());
    for (int column = 0; column < columns_.Count(); ++column)
        header()->resizeSection(column, columns_.Width(column));
}

void CTreeListCtrl::OnSectionResized(int column, int width)
{
    columns_.SetWidth(column, width);
}

// The viewport's width changed (the control resized, a scroll bar came or
// went): the variable columns take up the difference.
void CTreeListCtrl::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    columns_.Fit(viewport()->width());
    ApplyColumnWidths();
}

// With cells to move between, Left and Right move the selected cell across
// the columns; Page Up and Page Down move it by a page less one row, so the
// row it leaves stays in sight. The other moves keep its column.
QModelIndex CTreeListCtrl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QTreeWidget::moveCursor(action, modifiers);
    if ((action == MoveLeft || action == MoveRight) && columns_.Count() >= 2) {
        const int step = action == MoveRight ? 1 : -1;
        return current.siblingAtColumn(std::clamp(current.column() + step, 0, columns_.Count() - 1));
    }
    if (action == MovePageUp || action == MovePageDown) {
        QModelIndex row = current;
        for (int step = 0; step < PageRows(); ++step) {
            const QModelIndex next = action == MovePageDown ? indexBelow(row) : indexAbove(row);
            if (!next.isValid())
                break;
            row = next;
        }
        return row;
    }
    return QTreeWidget::moveCursor(action, modifiers);
}

// A single cell is selected at all times: Ctrl on a click or a key never
// takes the selected cell's selection away.
QItemSelectionModel::SelectionFlags CTreeListCtrl::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QTreeWidget::selectionCommand(index, event);
    return flags.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::ClearAndSelect : flags;
}

void CTreeListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        if (HandleControlKey(event->key())) {
            event->accept();
            return;
        }
    } else if (event->key() == Qt::Key_Backspace) {
        SelectParentRow();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- items ----

TreeListItem* CTreeListCtrl::Item(HTREEITEM item) const
{
    auto found = items_.find(item);
    return found == items_.end() ? nullptr : found->second;
}

TreeListItem* CTreeListCtrl::NewItem(const QStringList& texts)
{
    auto* item = new TreeListItem(texts.mid(0, std::max(1, columns_.Count())), ++lastHandle_);
    items_.emplace(item->handle, item);
    return item;
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, HTREEITEM parent)
{
    const std::vector<HTREEITEM> inserted = InsertItems(parent, {QStringList{text}});
    return inserted.empty() ? kNoTreeItem : inserted.front();
}

std::vector<HTREEITEM> CTreeListCtrl::InsertItems(HTREEITEM parent, const std::vector<QStringList>& rows)
{
    TreeListItem* parentItem = Item(parent);
    if (parent != kNoTreeItem && !parentItem)
        return {};
    std::vector<HTREEITEM> handles;
    handles.reserve(rows.size());
    QList<QTreeWidgetItem*> batch;
    batch.reserve(qsizetype(rows.size()));
    for (const QStringList& texts : rows) {
        TreeListItem* item = NewItem(texts);
        handles.push_back(item->handle);
        batch.append(item);
    }
    // One insertion for the whole batch: the view lays itself out once.
    if (parentItem)
        parentItem->addChildren(batch);
    else
        addTopLevelItems(batch);
    return handles;
}

bool CTreeListCtrl::SetItemText(HTREEITEM item, const QString& text, int column)
{
    TreeListItem* found = Item(item);
    if (!found || column < 0 || column >= std::max(1, columns_.Count()))
        return false;
    found->setText(column, text);
    return true;
}

void CTreeListCtrl::SetItemTexts(int column, const std::vector<std::pair<HTREEITEM, QString>>& texts)
{
    if (column < 0 || column >= std::max(1, columns_.Count()))
        return;
    {
        // Each cell would tell the view on its own, which has to look the
        // item up among its siblings first: one repaint serves them all.
        const QSignalBlocker quiet(model());
        for (const auto& [item, text] : texts) {
            if (TreeListItem* found = Item(item))
                found->setText(column, text);
        }
    }
    viewport()->update();
}

QString CTreeListCtrl::GetItemText(HTREEITEM item, int column) const
{
    TreeListItem* found = Item(item);
    return found ? found->text(column) : QString();
}

void CTreeListCtrl::DeleteAllItems()
{
    clear();
    items_.clear();
}

bool CTreeListCtrl::Expand(HTREEITEM item, ExpandCode code)
{
    TreeListItem* found = Item(item);
    if (!found)
        return false;
    found->setExpanded(code == TVE_TOGGLE ? !found->isExpanded() : code == TVE_EXPAND);
    return true;
}

bool CTreeListCtrl::IsExpanded(HTREEITEM item) const
{
    TreeListItem* found = Item(item);
    return found && found->isExpanded();
}

// ---- selection ----

HTREEITEM CTreeListCtrl::GetSelectedItem() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? kNoTreeItem : static_cast<TreeListItem*>(itemFromIndex(selected.front()))->handle;
}

int CTreeListCtrl::GetSelectedColumn() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? 0 : selected.front().column();
}

bool CTreeListCtrl::SelectItem(HTREEITEM item, int column)
{
    TreeListItem* found = Item(item);
    if (!found || column < 0 || column >= std::max(1, columns_.Count()))
        return false;
    setCurrentItem(found, column);
    scrollToItem(found);
    return true;
}

// ---- painting ----

QColor CTreeListCtrl::RowBackground(int y) const
{
    // Rows scroll whole, so the row's number follows from its place.
    const int row = verticalScrollBar()->value() + y / RowHeight();
    const bool odd = (row & 1) != 0;
    return palette().color(HasExtendedStyle(TLS_EX_ALTROWS) && odd ? QPalette::ToolTipBase : QPalette::Base);
}

void CTreeListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    painter->fillRect(row, RowBackground(row.top()));
    QTreeWidget::drawRow(painter, option, index);
    if (HasExtendedStyle(TLS_EX_GRIDLINES))
        DrawGrid(painter, row);
}

void CTreeListCtrl::DrawGrid(QPainter* painter, const QRect& row) const
{
    const QColor grid = palette().color(QPalette::Button).darker(112);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), grid);
    for (int column = 0; column < columns_.Count(); ++column)
        painter->fillRect(QRect(columnViewportPosition(column), row.top(), 1, row.height()), grid);
}

// The indent area of a row: for every ancestor with a sibling below it a
// line through the row, then the item's own line from the top (on to the
// bottom when a sibling follows) and across to its text, and the box of an
// item with children.
void CTreeListCtrl::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const QColor background = RowBackground(rect.top());
    const int gridLine = HasExtendedStyle(TLS_EX_GRIDLINES) ? 1 : 0;
    const QRect area = rect.adjusted(0, 0, 0, -gridLine);
    painter->fillRect(area, background);
    if (area.width() < kIndent)
        return;

    const int middle = area.top() + area.height() / 2;
    const int ownCell = area.right() + 1 - kIndent;
    const int centre = ownCell + kButtonOffset;
    if (HasStyle(TVS_HASLINES)) {
        const QBrush dots = DottedBrush(palette().color(QPalette::Dark));
        int cell = ownCell - kIndent;
        for (QModelIndex ancestor = index.parent(); ancestor.isValid() && cell >= area.left();
             ancestor = ancestor.parent(), cell -= kIndent) {
            if (HasNextSibling(ancestor))
                painter->fillRect(QRect(cell + kButtonOffset, area.top(), 1, area.height()), dots);
        }
        const int bottom = HasNextSibling(index) ? area.bottom() : middle;
        painter->fillRect(QRect(centre, area.top(), 1, bottom - area.top() + 1), dots);
        painter->fillRect(QRect(centre, middle, area.right() - centre + 1, 1), dots);
    }
    if (HasStyle(TVS_HASBUTTONS) && model()->hasChildren(index)) {
        const QRect box(centre - kButtonHalf, middle - kButtonHalf, 2 * kButtonHalf + 1, 2 * kButtonHalf + 1);
        painter->fillRect(box, palette().color(QPalette::Dark));
        painter->fillRect(box.adjusted(1, 1, -1, -1), background);
        const QColor sign = palette().color(QPalette::Text);
        painter->fillRect(QRect(centre - 2, middle, 5, 1), sign);
        if (!isExpanded(index))
            painter->fillRect(QRect(centre, middle - 2, 1, 5), sign);
    }
}

// ---- scrolling ----

void CTreeListCtrl::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (event->buttons() != Qt::NoButton || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    wheelRemainder_ += event->angleDelta().y();
    const int rows = wheelRemainder_ / kWheelUnitsPerRow;
    wheelRemainder_ -= rows * kWheelUnitsPerRow;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
}

int CTreeListCtrl::PageRows() const
{
    return std::max(1, verticalScrollBar()->pageStep() - 1);
}

bool CTreeListCtrl::HandleControlKey(int key)
{
    QScrollBar* rows = verticalScrollBar();
    QScrollBar* pixels = horizontalScrollBar();
    switch (key) {
    case Qt::Key_Up: rows->setValue(rows->value() - 1); return true;
    case Qt::Key_Down: rows->setValue(rows->value() + 1); return true;
    case Qt::Key_PageUp: rows->setValue(rows->value() - PageRows()); return true;
    case Qt::Key_PageDown: rows->setValue(rows->value() + PageRows()); return true;
    case Qt::Key_Home: rows->setValue(0); return true;
    case Qt::Key_End: rows->setValue(rows->maximum()); return true;
    case Qt::Key_Left: pixels->setValue(pixels->value() - kKeyScrollPixels); return true;
    case Qt::Key_Right: pixels->setValue(pixels->value() + kKeyScrollPixels); return true;
    case Qt::Key_Space: {
        const QModelIndex item = currentIndex().siblingAtColumn(0);
        if (item.isValid() && model()->hasChildren(item))
            setExpanded(item, !isExpanded(item));
        return true;
    }
    default: return false;
    }
}

// A top-level item has no parent row: the selection stays.
void CTreeListCtrl::SelectParentRow()
{
    const QModelIndex current = currentIndex();
    const QModelIndex parent = current.parent();
    if (!parent.isValid())
        return;
    setCurrentIndex(parent.siblingAtColumn(current.column()));
    scrollTo(currentIndex());
}

// The first visible row goes from 0 to the row count less the rows that
// fit completely, plus one: the last row can rise one row above the bottom
// edge, where Qt stops a row earlier. Qt sets its range again on every
// layout and every scroll to an item; the range is put right as soon as it
// changes (before Qt pulls the view back into its own range), and after
// those calls, in case Qt's new range was the one already set.
void CTreeListCtrl::FitScrollRange()
{
    const QModelIndex last = LastShownRow();
    const QRect place = last.isValid() ? visualRect(last) : QRect();
    if (place.height() <= 0)
        return;  // no rows, or not laid out yet: Qt's range stands
    QScrollBar* bar = verticalScrollBar();
    const int rows = bar->value() + place.top() / place.height() + 1;
    const int fit = std::max(1, viewport()->height() / place.height());
    bar->setMaximum(rows >= fit ? rows - fit + 1 : 0);
}

QModelIndex CTreeListCtrl::LastShownRow() const
{
    QModelIndex last = model()->index(model()->rowCount() - 1, 0);
    while (last.isValid() && isExpanded(last) && model()->rowCount(last) > 0)
        last = model()->index(model()->rowCount(last) - 1, 0, last);
    return last;
}

void CTreeListCtrl::updateGeometries()
{
    QTreeWidget::updateGeometries();
    FitScrollRange();
}

void CTreeListCtrl::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTreeWidget::scrollTo(index, hint);
    FitScrollRange();
}
