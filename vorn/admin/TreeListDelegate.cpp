/*
 * Paints, sizes and gives tooltips for the cells of a CTreeListCtrl, asking the control for its
 * row background, row height, grid style and focus. ContentRect is shared by paint and helpEvent,
 * so the painted text area and the cut-off test agree on where a cell's text sits.
 */
#include "TreeListDelegate.h"

#include "TreeListCtrl.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

TreeListDelegate::TreeListDelegate(CTreeListCtrl* tree) : QStyledItemDelegate(tree), tree_(tree) {}

// Grid lines run along a cell's left and bottom edges; the content keeps
// clear of them.
QRect TreeListDelegate::ContentRect(const QRect& cell) const
{
    return tree_->HasExtendedStyle(CTreeListCtrl::TLS_EX_GRIDLINES) ? cell.adjusted(1, 0, 0, -1) : cell;
}

void TreeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect content = ContentRect(option.rect);
    painter->save();
    painter->setClipRect(content);
    // Covers whatever selection colour the style painted under the cell.
    painter->fillRect(content, tree_->RowBackground(option.rect.top()));

    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect textRect = content.adjusted(kTextOffset, 0, 0, 0);
    QColor textColour = option.palette.color(QPalette::Text);
    // The mark covers only the text plus 2 pixels on each side, not the whole cell: a 40-pixel
    // text gives a mark 44 wide, starting 2 left of the text.
    if (option.state & QStyle::State_Selected) {
        const int width = option.fontMetrics.horizontalAdvance(text);
        const QRect mark(textRect.left() - 2, content.top(), width + 4, content.height());
        if (tree_->hasFocus()) {
            painter->fillRect(mark, option.palette.color(QPalette::Highlight));
            textColour = option.palette.color(QPalette::HighlightedText);
        } else {
            painter->fillRect(mark, option.palette.color(QPalette::Window));
        }
    }
    painter->setFont(option.font);
    painter->setPen(textColour);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize TreeListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // The height is always the control's row height, so every row is equally tall whatever its
    // text; the width is the text's advance plus a clip margin on both sides.
    return {option.fontMetrics.horizontalAdvance(text) + 2 * kClipMargin, tree_->RowHeight()};
}

bool TreeListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect content = ContentRect(option.rect);
    // The pixels from the text's start to the content's right edge inclusive: content spanning x
    // 0..99 gives 100 - 2 = 98, and a 94-pixel text counts as cut off, since 94 + 4 >= 98.
    const int space = content.right() + 1 - (content.left() + kTextOffset);
    if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) + kClipMargin >= space)
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    else
        QToolTip::hideText();
    // True for every tooltip event, so the base class never shows its own; hideText closes a
    // tooltip left open over another cell.
    return true;
}
