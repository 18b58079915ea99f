#pragma once

#include "MessageLayer.h"

#include <QTreeWidget>

// The picking list of the sign-in and rule windows: a report list whose one
// picked row shows white on blue, and which tells its owner the row the user
// clicked (-1 for a click beside the rows) or double-clicked.
class CMyListCtrl : public QTreeWidget {
public:
    explicit CMyListCtrl(QWidget* parent = nullptr);

    void SetOwner(HWND owner) { owner_ = owner; }
    int PickedRow() const { return pickedRow_; }

    void InsertColumn(int column, const QString& title, int width);
    int InsertItem(int row, const QString& text);
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    void DeleteItem(int row);
    void DeleteAllItems();
    // No row shows as picked or holds the focus any more.
    void ClearPick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int RowAt(const QPoint& point) const;
    void ShowPicked(int row, bool picked);

    HWND owner_ = kNoWindow;
    int pickedRow_ = -1;
};
