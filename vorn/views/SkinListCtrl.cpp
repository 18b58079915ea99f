/*
 * Implements the owner-data result list. OwnerDataModel keeps only a row count, the column titles
 * and callbacks, and asks the owner's text source for each cell, while SkinCellDelegate sends all
 * cell painting back to DrawCell. Header clicks, row clicks, menu commands and Ctrl+A/Ctrl+C
 * become posted window messages; the list itself neither sorts nor edits. With a row id source,
 * the selected ids and the current id are remembered on every selection change and restored by
 * SelectRememberedIds after each SetItemCount. Ticks are kept as record keys in checkedIds_.
 */
#include "SkinListCtrl.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "Fonts.h"
#include "MessageBox.h"
#include "Messages.h"
#include "SearchPages.h"
#include "ShellOpen.h"
#include "SkinHeaderCtrl.h"
#include "VornChildFrame.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The text colour of the rows that the grey-row source names.
const QColor kGreyText(128, 128, 128);
// Room left and right of a cell's text.
constexpr int kCellMargin = 5;

} // namespace

// The rows as the owner answers them; the model keeps only their count.
class OwnerDataModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: any valid parent has no rows and no columns.
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(titles_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The check state is answered first, and only column 0 has one, and only after
        // ShowCheckBoxes has set the callbacks.
        if (role == Qt::CheckStateRole && HasCheckBox(index))
            return checkBoxes_.isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        // The grey source is asked only about rows within the current count.
        if (role == Qt::ForegroundRole && greyRows_ && index.row() < rows_ && greyRows_(index.row()))
            return QBrush(kGreyText);
        // Every other role answers empty, so fonts and alignment come from DrawCell and
        // CellAlignment rather than from the model.
        if (role != Qt::DisplayRole)
            return {};
        return CellText(index.row(), index.column());
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // ItemIsUserCheckable lets QStyledItemDelegate::editorEvent toggle the box on a click or
        // Space, which ends in setData below, even with edit triggers off.
        return HasCheckBox(index) ? flags | Qt::ItemIsUserCheckable : flags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || !HasCheckBox(index))
            return false;
        // The state goes to the list's callback, keyed by record rather than kept in the model.
        // dataChanged then repaints just this cell.
        checkBoxes_.setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers, and sections past the last title, have no data.
        if (orientation != Qt::Horizontal || section < 0 || section >= int(titles_.size()))
            return {};
        if (role == Qt::DisplayRole)
            return titles_[section].first;
        // This is the alignment that CSkinHeaderCtrl::DrawSection reads for the title.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(titles_[section].second);
        return {};
    }

    QString CellText(int row, int column) const
    {
        // With no source, or with a row or column out of range, the answer is an empty string, so
        // the owner's source is only ever asked about existing cells.
        if (!source_ || row < 0 || row >= rows_ || column < 0 || column >= int(titles_.size()))
            return {};
        return source_(row, column);
    }
    void SetSource(CSkinListCtrl::CellTextSource source) { source_ = std::move(source); }
    void SetGreyRows(std::function<bool(int row)> greyRows) { greyRows_ = std::move(greyRows); }
    // The rows' check boxes, in column 0: where their states are kept.
    struct CheckBoxes {
        std::function<bool(int row)> isChecked;
        std::function<void(int row, bool checked)> setChecked;
    };
    void SetCheckBoxes(CheckBoxes checkBoxes) { checkBoxes_ = std::move(checkBoxes); }
    bool HasCheckBox(const QModelIndex& index) const
    {
        return checkBoxes_.isChecked && index.column() == 0;
    }
    void InsertColumn(int column, const QString& title, Qt::Alignment alignment)
    {
        // A column past the end is appended and a negative one becomes the first. For example,
        // inserting at 9 with 3 titles inserts at 3.
        column = std::clamp(column, 0, int(titles_.size()));
        beginInsertColumns({}, column, column);
        titles_.insert(titles_.begin() + column, {title, alignment});
        endInsertColumns();
    }
    // A count that stays the same repaints the rows: the view keeps its
    // scroll position and nothing is rebuilt.
    void SetRows(int rows)
    {
        rows = std::max(rows, 0);
        if (rows == rows_) {
            // With no rows or no columns there is no range to report.
            if (rows > 0 && !titles_.empty())
                emit dataChanged(index(0, 0), index(rows - 1, int(titles_.size()) - 1));
            return;
        }
        // A reset clears the view's selection and current index. SetItemCount restores them from
        // the remembered ids right afterwards.
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }

private:
    std::vector<std::pair<QString, Qt::Alignment>> titles_;
    int rows_ = 0;
    CSkinListCtrl::CellTextSource source_;
    std::function<bool(int row)> greyRows_;
    CheckBoxes checkBoxes_;
};

namespace {

// Cells are painted by the list itself.
class SkinCellDelegate final : public QStyledItemDelegate {
public:
    explicit SkinCellDelegate(CSkinListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QWidget* focus = QApplication::focusWidget();
        // The list counts as focused when the focus widget is the list itself or any widget inside
        // it.
        const bool focused = focus && (focus == list_ || list_->isAncestorOf(focus));
        // save and restore keep the pen and font that DrawCell sets from carrying over to the next
        // cell.
        painter->save();
        list_->DrawCell(*painter, index.row(), index.column(), option.rect.normalized(), selected,
                        focused);
        painter->restore();
    }

private:
    CSkinListCtrl* list_;
};

constexpr int kRowHeight = 20;
constexpr int kFirstSortableColumn = 1;
constexpr int kLastSortableColumn = 8;
// Header columns 1 to 8 send sort requests, and a descending request adds 10 to the column: column
// 3 sends 3 ascending and 13 descending.
constexpr int kDescendingOffset = 10;

// Commands of the lists' context menus.
constexpr int kMenuBaiduSearch = 31215;
constexpr int kMenu360Search = 32870;
constexpr int kMenuUrlSearch = 32894;
constexpr int kMenuKeywordSearch = 32895;

} // namespace

CSkinListCtrl* CSkinListCtrl::Create(int controlId, QWidget* parent)
{
    // The constructor is private, so every list is made here. A list whose skins fail is deleted
    // before the message box is shown.
    auto* list = new CSkinListCtrl(controlId, parent);
    if (list->LoadSkins())
        return list;
    delete list;
    ShowMessageBox(parent, L"找不到列表的皮肤图片，请检查程序目录下的 skin 文件夹。", kAppTitle);
    return nullptr;
}

CSkinListCtrl::CSkinListCtrl(int controlId, QWidget* parent)
    : QTableView(parent), controlId_(controlId), model_(new OwnerDataModel(this)),
      header_(new CSkinHeaderCtrl(this)), cellTip_(new CPPToolTip(this))
{
    setHorizontalHeader(header_);
    // setModel also gives the installed header this model, so its titles come from
    // OwnerDataModel::headerData.
    setModel(model_);
    setItemDelegate(new SkinCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cell text is never edited, but check boxes still toggle through the delegate.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setFont(SongFont());
    viewport()->setMouseTracking(true);  // the cell tips follow the mouse
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed 20-pixel rows; the 16-pixel inclusion images drawn 2 pixels down fit inside them.
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Columns may be dragged, but OnHeaderDragged undoes any move that touches the first two.
    header_->setSectionsMovable(true);
    header_->setStretchLastSection(false);
    setStyleSheet(QStringLiteral("QTableView { background: white; gridline-color: #dadada; "
                                 "selection-background-color: rgb(203,223,239); }"));

    connect(header_, &QHeaderView::sectionClicked, this, &CSkinListCtrl::OnColumnClick);
    connect(header_, &QHeaderView::sectionMoved, this, &CSkinListCtrl::OnHeaderDragged);
    connect(this, &QTableView::clicked, this, &CSkinListCtrl::OnRowClicked);
    // These connections come after setModel because setModel replaces the selection model, and a
    // connection made earlier would stay on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CSkinListCtrl::RememberSelectedIds);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CSkinListCtrl::RememberCurrentId);
}

CSkinListCtrl::~CSkinListCtrl() = default;

bool CSkinListCtrl::LoadSkins()
{
    // All three images are loaded even when an earlier one fails.
    const bool header = header_->LoadSkin();
    const bool accept = LoadImageStream(acceptImage_, SkinImagePath("accept.PNG"));
    const bool cross = LoadImageStream(crossImage_, SkinImagePath("cross.PNG"));
    return header && accept && cross;
}

void CSkinListCtrl::SetCellTextSource(CellTextSource source)
{
    model_->SetSource(std::move(source));
    viewport()->update();
}

void CSkinListCtrl::SetGreyRowSource(std::function<bool(int row)> source)
{
    model_->SetGreyRows(std::move(source));
    viewport()->update();
}

void CSkinListCtrl::WidenColumnFor(int column, const QString& text)
{
    // The needed width is the text's advance plus both margins plus 2. A 100-pixel text needs 112:
    // a column of 90 becomes 112, and one of 130 stays 130.
    const int needed = QFontMetrics(SongFont()).horizontalAdvance(text) + 2 * kCellMargin + 2;
    if (header_->sectionSize(column) < needed)
        header_->resizeSection(column, needed);
}

void CSkinListCtrl::SetCellTipSource(CellTipSource source)
{
    cellTip_->SetTipSource(std::move(source));
}

void CSkinListCtrl::InsertColumn(int column, const QString& title, int width,
                                 Qt::Alignment titleAlignment)
{
    model_->InsertColumn(column, title, titleAlignment);
    // The same clamp as in the model sends the width to the column actually inserted; a column of
    // -1 sets column 0.
    setColumnWidth(std::clamp(column, 0, model_->columnCount() - 1), width);
}

void CSkinListCtrl::AppendColumns(std::initializer_list<Column> columns)
{
    // Each appended column goes after the current last one and has a left-aligned title.
    for (const Column& column : columns)
        InsertColumn(model_->columnCount(), QString::fromUtf8(column.title), column.width);
}

void CSkinListCtrl::PlaceIn(CVornChildFrame& frame)
{
    frame.setWidget(this);
    // Both message targets become the frame's handle.
    notifyWindow = frame.Handle();
    parentWindow = frame.Handle();
    setShowGrid(true);
}

void CSkinListCtrl::ShowCheckBoxes()
{
    // Both callbacks go through RecordAt, so a tick is keyed by record id. Without an id source
    // the key is the row position, and ticks stay with positions through re-sorts.
    model_->SetCheckBoxes({[this](int row) { return checkedIds_.count(RecordAt(row)) != 0; },
                           [this](int row, bool checked) {
                               if (checked)
                                   checkedIds_.insert(RecordAt(row));
                               else
                                   checkedIds_.erase(RecordAt(row));
                           }});
    viewport()->update();
}

bool CSkinListCtrl::IsChecked(int row) const
{
    // Read through the model, so every row is unchecked before ShowCheckBoxes.
    return model_->index(row, 0).data(Qt::CheckStateRole) == Qt::Checked;
}

int CSkinListCtrl::RecordAt(int row) const
{
    return rowIds_ ? rowIds_(row) : row;
}

void CSkinListCtrl::SetRowIdSource(RowIdSource source)
{
    rowIds_ = std::move(source);
    // The selection and current row are re-keyed by the new ids at once, so the next SetItemCount
    // can restore them.
    RememberSelectedIds();
    RememberCurrentId();
}

void CSkinListCtrl::SetItemCount(int rows)
{
    model_->SetRows(rows);
    // The restore must follow the model update, since a reset has just cleared the selection.
    SelectRememberedIds();
}

void CSkinListCtrl::RememberSelectedIds()
{
    // reselecting_ ignores the signals fired while SelectRememberedIds rebuilds the selection, so
    // half-built states are not remembered. Without an id source nothing is kept.
    if (reselecting_ || !rowIds_)
        return;
    const std::vector<int> ids = SelectedIds();
    selectedIds_ = {ids.begin(), ids.end()};
}

void CSkinListCtrl::RememberCurrentId()
{
    if (reselecting_ || !rowIds_)
        return;
    const QModelIndex current = currentIndex();
    currentId_ = current.isValid() ? std::optional<int>(rowIds_(current.row())) : std::nullopt;
}

int CSkinListCtrl::RowOfId(int id) const
{
    // A linear scan that returns the first row with the id, so its cost grows with the row count.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (rowIds_(row) == id)
            return row;
    return -1;
}

// One range per run of selected rows, so that selecting all of a long list
// stays one range.
void CSkinListCtrl::SelectRememberedIds()
{
    if (!rowIds_)
        return;
    QItemSelection selection;
    const int rows = model_->rowCount();
    const int lastColumn = model_->columnCount() - 1;
    // Each run of consecutive selected rows becomes one range over all columns: rows 2–4 and 7
    // give ranges 2–4 and 7–7. The loop does nothing when no ids are remembered or there are no
    // columns.
    for (int row = 0; row < rows && !selectedIds_.empty() && lastColumn >= 0;) {
        if (!selectedIds_.count(rowIds_(row))) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < rows && selectedIds_.count(rowIds_(row)))
            ++row;
        selection.select(model_->index(first, 0), model_->index(row - 1, lastColumn));
    }
    // The current row keeps the current index's column, or column 0 when there is none. A record
    // that is no longer shown gives an invalid index, which leaves no current row.
    const int currentRow = currentId_ ? RowOfId(*currentId_) : -1;
    const QModelIndex current =
        currentRow == -1 ? QModelIndex() : model_->index(currentRow, std::max(currentIndex().column(), 0));
    reselecting_ = true;
    // ClearAndSelect replaces the whole selection, so an empty selection clears it.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without touching the selection just set.
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    reselecting_ = false;
    // Remembering again drops the ids of records that went, so they cannot reappear after a later
    // reload.
    RememberSelectedIds();
    RememberCurrentId();
}

int CSkinListCtrl::GetItemCount() const
{
    return model_->rowCount();
}

QString CSkinListCtrl::GetItemText(int row, int column) const
{
    return model_->CellText(row, column);
}

std::vector<int> CSkinListCtrl::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model lists rows by range, not by position; sorting puts them in display
    // order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> CSkinListCtrl::SelectedIds() const
{
    std::vector<int> ids;
    if (!rowIds_)
        return ids;
    for (int row : SelectedRows())
        ids.push_back(rowIds_(row));
    return ids;
}

void CSkinListCtrl::SelectAllRows()
{
    selectAll();
    setFocus();
}

QString CSkinListCtrl::FromAnsi(const std::string& text)
{
    // The text is in the program's code page and is widened by codepage::AnsiToWide.
    return QString::fromStdWString(codepage::AnsiToWide(text));
}

void CSkinListCtrl::CopyLines(const std::vector<std::string>& lines) const
{
    QStringList texts;
    for (const std::string& line : lines)
        texts << FromAnsi(line);
    // The lines are joined with no trailing separator, and an empty list copies an empty text.
    QApplication::clipboard()->setText(texts.join(QStringLiteral("\r\n")));
}

Qt::Alignment CSkinListCtrl::CellAlignment(int column) const
{
    // The user list is left-aligned in every column; lists 335, 336 and 337 only in column 1;
    // everything else is centred.
    const bool leftAligned =
        controlId_ == kUserList ||
        (column == 1 && (controlId_ == kKeywordList || controlId_ == kDomainList ||
                         controlId_ == kCompetitorList));
    return leftAligned ? Qt::AlignLeft : Qt::AlignHCenter;
}

void CSkinListCtrl::DrawCell(QPainter& painter, int row, int column, QRect rect, bool selected,
                             bool /*focused*/)
{
    const QString text = GetItemText(row, column);
    // The selection fill comes first, so the box, the image and the text are drawn on top of it.
    if (selected)
        painter.fillRect(rect, QColor(203, 223, 239));
    if (const QVariant check = model_->index(row, column).data(Qt::CheckStateRole); check.isValid())
        rect.setLeft(DrawCheckBox(painter, rect, text, check.value<Qt::CheckState>()).right() + 1);
    rect.adjust(kCellMargin, 0, -kCellMargin, 0);
    // The inclusion list's answer as a picture; any other text (a row not
    // checked) as text.
    if (controlId_ == kInclusionList && column == 2 && (text == QLatin1String("1") || text == QLatin1String("0"))) {
        // The image sits 5 pixels into the text area, at a fixed 16 by 16, and the text is
        // skipped.
        const QRect place(rect.left() + 5, rect.top() + 2, 16, 16);
        DrawImageStream(text == QLatin1String("1") ? acceptImage_ : crossImage_, painter, place);
        return;
    }
    painter.setFont(SongFont());
    const QVariant foreground = model_->index(row, column).data(Qt::ForegroundRole);
    // Rows named by the grey source get its colour; all other rows are black.
    painter.setPen(foreground.isValid() ? foreground.value<QBrush>().color() : QColor(Qt::black));
    // Text too wide for the area left is cut with an ellipsis on the right.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, CellAlignment(column) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// The box goes where the item delegate looks for a click on it: the style's
// place for a check box in a cell with a text.
QRect CSkinListCtrl::DrawCheckBox(QPainter& painter, const QRect& cell, const QString& text,
                                  Qt::CheckState state) const
{
    QStyleOptionViewItem option;
    // initViewItemOption copies the view's font, palette and state into the option before the
    // check-box fields are set.
    initViewItemOption(&option);
    option.rect = cell;
    option.text = text;
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = state;
    // subElementRect replaces the cell rect with the box's own rect, which is also what the
    // function returns.
    option.rect = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    // The focus flag is removed so no focus frame is drawn around the box. A partially checked
    // state is drawn as off.
    option.state = (option.state & ~QStyle::State_HasFocus) |
                   (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, &painter, this);
    return option.rect;
}

// The arrow names the order asked for: up ascending, down descending. The
// alternation belongs to the list, so a click on another column continues it.
void CSkinListCtrl::OnColumnClick(int column)
{
    // A click on column 0 changes nothing: no arrow, no toggle and no remembered column.
    if (column == 0)
        return;
    // A false sortToggle_ makes the next request ascending. Clicking column 2 sends 2; clicking
    // column 5 next sends 15.
    const bool ascending = !sortToggle_;
    // The arrow shows even on columns outside 1–8, but those send nothing and leave the toggle as
    // it is.
    header_->SetSortArrow(column, ascending ? CSkinHeaderCtrl::kArrowUp : CSkinHeaderCtrl::kArrowDown);
    if (lastSortColumn_ != -1 && lastSortColumn_ != column)
        header_->SetSortArrow(lastSortColumn_, CSkinHeaderCtrl::kNoArrow);
    if (column >= kFirstSortableColumn && column <= kLastSortableColumn) {
        const int code = ascending ? column : column + kDescendingOffset;
        PostMessage(notifyWindow, WM_LIST_SORT, WPARAM(code), 0);
        sortToggle_ = !sortToggle_;
    }
    // The column is remembered either way, so the next click elsewhere clears its arrow.
    lastSortColumn_ = column;
}

void CSkinListCtrl::ForgetSort()
{
    if (lastSortColumn_ != -1)
        header_->SetSortArrow(lastSortColumn_, CSkinHeaderCtrl::kNoArrow);
    lastSortColumn_ = -1;
    sortToggle_ = false;
}

// The first two columns stay where they are, and nothing may be dropped
// before them.
void CSkinListCtrl::OnHeaderDragged(int logical, int oldVisual, int newVisual)
{
    // A move is kept only when the moved column is past column 1 and it also lands past position
    // 1.
    if (logical > 1 && newVisual > 1)
        return;
    // Blocking signals stops the undoing moveSection from emitting sectionMoved back into this
    // slot.
    const QSignalBlocker blocker(header_);
    header_->moveSection(newVisual, oldVisual);
}

void CSkinListCtrl::OnRowClicked(const QModelIndex& index)
{
    if (index.isValid())
        PostMessage(notifyWindow, WM_LIST_ITEM_CLICKED, WPARAM(index.row()), 0);
}

void CSkinListCtrl::PostToParent(unsigned int message) const
{
    PostMessage(parentWindow, message, 0, 0);
}

bool CSkinListCtrl::viewportEvent(QEvent* event)
{
    // Every viewport event goes to the cell tip first, then is handled as usual.
    cellTip_->RelayCellEvent(*event);
    return QTableView::viewportEvent(event);
}

void CSkinListCtrl::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the row under a right click is selected and current before
    // the menu reads it.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (!hit.isValid())
        return;
    menuKeyword_ = GetItemText(hit.row(), 1);
    menuRow_ = hit.row();
    // The menu is parented to the list and has WA_DeleteOnClose, so it deletes itself once closed;
    // popup does not block.
    if (auto menu = MakeContextMenu())
        menu.release()->popup(event->globalPosition().toPoint());
    setFocus(Qt::MouseFocusReason);
}

std::unique_ptr<QMenu> CSkinListCtrl::MakeContextMenu()
{
    // Lists other than 335 and 345 get no menu.
    if (controlId_ != kKeywordList && controlId_ != kInclusionList)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each action runs as a slot on the list and carries its command number as its data.
    auto add = [this](QMenu* to, const QString& label, int command, auto action) {
        QAction* item = to->addAction(label, this, action);
        item->setData(command);
    };
    // An action made by post only posts its message to parentWindow, with no arguments.
    auto post = [this](unsigned int message) { return [this, message] { PostToParent(message); }; };

    // The texts of the row right-clicked, taken now: a check's answers may
    // re-sort the rows while the menu is up.
    if (controlId_ == kInclusionList) {
        // Column 4 holds the URL and column 5 the keyword; both are copied into the actions.
        const QString url = GetItemText(menuRow_, 4);
        const QString keyword = GetItemText(menuRow_, 5);
        add(menu.get(), QStringLiteral("网址查询"), kMenuUrlSearch, [url] { ShellOpen(BaiduUrlSearchUrl(url)); });
        add(menu.get(), QStringLiteral("关键词查询"), kMenuKeywordSearch,
            [keyword] { ShellOpen(BaiduSearchUrl(keyword)); });
        return menu;
    }
    // The copy keeps this menu's searches on its own keyword even if menuKeyword_ changes while
    // the menu is open.
    const QString keyword = menuKeyword_;
    QMenu* live = menu->addMenu(QStringLiteral("推广实况"));
    add(live, QStringLiteral("百度搜索引擎"), kMenuBaiduSearch,
        [keyword] { ShellOpen(BaiduSearchUrl(keyword)); });
    add(live, QStringLiteral("360搜索引擎"), kMenu360Search,
        [keyword] { ShellOpen(So360SearchUrl(keyword)); });
    QMenu* level = menu->addMenu(QStringLiteral("关键词重要级别"));
    add(level, QStringLiteral("重要关键词"), 32845, post(WM_LIST_SET_LEVEL_HIGH));
    add(level, QStringLiteral("次重要关键词"), 32846, post(WM_LIST_SET_LEVEL_MID));
    add(level, QStringLiteral("普通关键词"), 32847, post(WM_LIST_SET_LEVEL_LOW));
    add(menu.get(), QStringLiteral("导出关键词"), 31117, post(WM_LIST_EXPORT));
    add(menu.get(), QStringLiteral("复制"), 31211, post(WM_LIST_COPY));
    add(menu.get(), QStringLiteral("删除"), 31212, post(WM_LIST_DELETE));
    add(menu.get(), QStringLiteral("全选"), 31213, post(WM_LIST_SELECT_ALL));
    return menu;
}

void CSkinListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler is never called, so a double click emits no doubleClicked signal.
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (!hit.isValid())
        return;
    switch (controlId_) {
    case kKeywordList:
    case kCompetitorList:
        ShellOpen(BaiduSearchUrl(GetItemText(hit.row(), 1)));
        break;
    case kInclusionList:
        ShellOpen(BaiduUrlSearchUrl(GetItemText(hit.row(), 4)));
        break;
    case kUserList:
        // The user list asks the main window for an edit, without the row; the owner works out
        // which account from the selection.
        PostMessage(MainWindowHandle(), WM_ACCOUNT_EDIT_REQUEST, 0, 0);
        break;
    default:
        break;
    }
}

void CSkinListCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Ctrl+A and Ctrl+C are posted to parentWindow and consumed, so QTableView never sees them.
    if (control && event->key() == Qt::Key_A) {
        PostToParent(WM_LIST_SELECT_ALL);
        return;
    }
    if (control && event->key() == Qt::Key_C) {
        PostToParent(WM_LIST_COPY);
        return;
    }
    // Every other key also passes through the cell tip before the base handler.
    cellTip_->RelayCellEvent(*event);
    QTableView::keyPressEvent(event);
}

// The list's menus open on the right button alone; nothing goes to the parent.
void CSkinListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // The keyboard's menu key is accepted too, so it opens no menu at all.
    event->accept();
}
