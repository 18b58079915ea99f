#pragma once

#include <QStyledItemDelegate>

class CTreeListCtrl;

// Paints one cell of the tree-list: the row's background, the text clipped
// (not elided) to the cell and, on the selected cell, a highlight just
// around the text (the highlight colour while the control has the focus,
// a pale one otherwise). Shows a cell's whole text as a tooltip when the
// cell cuts it off.
class TreeListDelegate : public QStyledItemDelegate {
public:
    explicit TreeListDelegate(CTreeListCtrl* tree);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a cell's text starts, from the cell's left.
    static constexpr int kTextOffset = 2;
    // A text counts as cut off when it comes within this of the cell's end.
    static constexpr int kClipMargin = 4;

private:
    QRect ContentRect(const QRect& cell) const;

    CTreeListCtrl* tree_;
};
