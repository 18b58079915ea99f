#pragma once

#include "ImageStream.h"
#include "MessageLayer.h"
#include "PPToolTip.h"

#include <QTableView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

class CSkinHeaderCtrl;
class CVornChildFrame;
class OwnerDataModel;
class QMenu;

// The result list of every result window: an owner-data list (the owner keeps
// the rows, says how many there are and answers each visible cell's text)
// with painted cells and header. It sorts and stores nothing itself: clicks,
// menu commands and shortcuts become private messages to its owner. The
// control id tells the five lists apart:
//   335 keyword results, 336 domain counts, 337 a domain's keywords,
//   338 users, 345 URL inclusion results.
class CSkinListCtrl : public QTableView {
public:
    enum ControlId {
        kKeywordList = 335,
        kDomainList = 336,
        kCompetitorList = 337,
        kUserList = 338,
        kInclusionList = 345,
    };
    using CellTextSource = std::function<QString(int row, int column)>;
    // The HTML tip of a cell, asked when the mouse rests on it; empty for none.
    using CellTipSource = CPPToolTip::TipSource;
    // The record id (keyword id, user id…) of the row at a display position.
    using RowIdSource = std::function<int(int row)>;

    // Null, after telling the user, when a required skin image (accept.PNG,
    // cross.PNG, ArrowDown.PNG) cannot be read.
    static CSkinListCtrl* Create(int controlId, QWidget* parent);
    ~CSkinListCtrl() override;

    int ControlId() const { return controlId_; }

    // notifyWindow receives the sort and row-click messages; parentWindow
    // the menu commands and shortcuts. Both are set by the owner right after
    // creation.
    HWND notifyWindow = kNoWindow;
    HWND parentWindow = kNoWindow;

    void SetCellTextSource(CellTextSource source);
    // The cells and row ids of a result window's model (CellText in the
    // program's code page, IdAt), which outlives the list.
    template <class Model>
    void ShowModel(const Model& model)
    {
        SetCellTextSource([&model](int row, int column) { return FromAnsi(model.CellText(row, column)); });
        SetRowIdSource([&model](int row) { return model.IdAt(row); });
    }
    static QString FromAnsi(const std::string& text);
    // Rows the source names are drawn in grey (Qt::ForegroundRole): they
    // show what an earlier run found.
    void SetGreyRowSource(std::function<bool(int row)> source);
    // The column widens, never narrows, so that `text` shows whole in it.
    void WidenColumnFor(int column, const QString& text);
    void SetCellTipSource(CellTipSource source);
    void InsertColumn(int column, const QString& title, int width,
                      Qt::Alignment titleAlignment = Qt::AlignLeft);
    // Left-aligned columns after the last one, titles in UTF-8.
    struct Column {
        const char* title;
        int width;
    };
    void AppendColumns(std::initializer_list<Column> columns);
    // The list becomes the result window's content, with grid lines; the
    // window receives its messages.
    void PlaceIn(CVornChildFrame& frame);
    // With an id source the selection follows the records: after every
    // SetItemCount the rows whose ids were selected are selected again, and
    // the row of the current id (where the keyboard moves from) is current
    // again, wherever the owner's re-sort or reload put them. A record that
    // went leaves no selection and no current row behind.
    void SetRowIdSource(RowIdSource source);
    // Each row shows a check box in its first cell, which a click on it or
    // Space there ticks or clears. A tick belongs to the row's record (its
    // id, or its position without an id source) and follows it through
    // re-sorts, as the selection does.
    void ShowCheckBoxes();
    bool IsChecked(int row) const;
    // The owner's row count changed or its rows were re-sorted or changed.
    // An unchanged count repaints the rows and keeps the view's state.
    void SetItemCount(int rows);
    int GetItemCount() const;
    QString GetItemText(int row, int column) const;
    std::vector<int> SelectedRows() const;
    // The ids of the selected rows, in display order (needs an id source).
    std::vector<int> SelectedIds() const;
    // The id of the current row, the one last clicked or moved to with the
    // keys (needs an id source); none when there is none or its record went.
    std::optional<int> CurrentId() const { return currentId_; }
    bool HasSelection() const { return selectionModel()->hasSelection(); }
    // Every row selected, and the focus on the list.
    void SelectAllRows();
    // The copy command: texts in the program's code page go to the
    // clipboard as Unicode text, "\r\n" between them.
    void CopyLines(const std::vector<std::string>& lines) const;

    CSkinHeaderCtrl* Header() const { return header_; }
    CPPToolTip* CellTip() const { return cellTip_; }
    const QString& MenuKeyword() const { return menuKeyword_; }
    int MenuRow() const { return menuRow_; }
    bool SortToggle() const { return sortToggle_; }
    // Back to a list never sorted: no arrow, and the next header click asks
    // for ascending.
    void ForgetSort();

    // The context menu of lists 335 and 345 for the row last right-clicked;
    // null for the other lists.
    std::unique_ptr<QMenu> MakeContextMenu();

    // Paints one cell: the selection fill, then the text or, in column 2 of
    // list 345, the inclusion image.
    virtual void DrawCell(QPainter& painter, int row, int column, QRect rect, bool selected,
                          bool focused);

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CSkinListCtrl(int controlId, QWidget* parent);
    bool LoadSkins();

    void OnColumnClick(int column);
    void OnHeaderDragged(int logical, int oldVisual, int newVisual);
    void OnRowClicked(const QModelIndex& index);
    void PostToParent(unsigned int message) const;
    int RecordAt(int row) const;
    // The box of a cell in column 0; the place it took.
    QRect DrawCheckBox(QPainter& painter, const QRect& cell, const QString& text, Qt::CheckState state) const;
    void RememberSelectedIds();
    void RememberCurrentId();
    void SelectRememberedIds();
    // The display position of the record, -1 when it is not shown.
    int RowOfId(int id) const;
    Qt::Alignment CellAlignment(int column) const;

    const int controlId_;
    OwnerDataModel* model_;
    CSkinHeaderCtrl* header_;
    CPPToolTip* cellTip_;
    QString menuKeyword_;
    int menuRow_ = -1;
    bool sortToggle_ = false;
    int lastSortColumn_ = -1;
    RowIdSource rowIds_;
    std::unordered_set<int> selectedIds_;
    std::unordered_set<int> checkedIds_;
    std::optional<int> currentId_;
    bool reselecting_ = false;
    ImageStream acceptImage_;
    ImageStream crossImage_;
};
