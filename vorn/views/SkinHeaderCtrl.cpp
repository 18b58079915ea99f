/*
 * Paints a horizontal header for the result lists by hand. paintEvent hands the viewport to
 * DrawHeader, which draws the gradient background once and then each visible section in display
 * order through DrawSection. Sort arrows live in a per-column map: SetSortArrow fills it and
 * ArrowOf reads it, and a column never set reads as no arrow. LoadSkin must have loaded the arrow
 * images before any section shows one. Section titles and their horizontal alignment come from the
 * model's header data.
 */
#include "SkinHeaderCtrl.h"

#include "Fonts.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// The header's background: a grey top line, a light-blue gradient and a
// blue-grey bottom line.
void DrawBackground(QPainter& painter, const QRect& rect)
{
    // The gradient runs from the rect's top to its bottom. By QGradient's default pad spread, the
    // band above 5% and the band below 60% of the height keep the end colours.
    QLinearGradient fill(0, rect.top(), 0, rect.bottom());
    fill.setColorAt(0.05, QColor(244, 251, 255));
    fill.setColorAt(0.6, QColor(212, 229, 247));
    painter.fillRect(rect, fill);
    painter.setPen(QColor(193, 198, 202));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.setPen(QColor(202, 216, 227));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

} // namespace

CSkinHeaderCtrl::CSkinHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Sections stay clickable so that sectionClicked reaches the list, while Qt's own sort
    // indicator and highlighting stay off because this class paints both.
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setFixedHeight(kHeight);
}

bool CSkinHeaderCtrl::LoadSkin()
{
    // Both images are loaded each time, but only the down arrow's result is returned.
    LoadImageStream(upArrow_, SkinImagePath("ArrowUp.PNG"));
    return LoadImageStream(downArrow_, SkinImagePath("ArrowDown.PNG"));
}

void CSkinHeaderCtrl::SetSortArrow(int column, int direction)
{
    // Any direction other than 1 or 2 is stored as kNoArrow. An entry, once made, stays in the map
    // and is set to none rather than erased.
    arrows_[column] = direction == kArrowUp     ? kArrowUp
                      : direction == kArrowDown ? kArrowDown
                                                : kNoArrow;
    // The sections are painted on the viewport, so the viewport is what must repaint.
    viewport()->update();
}

CSkinHeaderCtrl::SortArrow CSkinHeaderCtrl::ArrowOf(int column) const
{
    auto found = arrows_.find(column);
    return found == arrows_.end() ? kNoArrow : found->second;
}

QSize CSkinHeaderCtrl::sizeHint() const
{
    // Only the width follows the base class; the height stays kHeight whatever the font.
    return {QHeaderView::sizeHint().width(), kHeight};
}

void CSkinHeaderCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    DrawHeader(painter);
}

void CSkinHeaderCtrl::DrawHeader(QPainter& painter)
{
    DrawBackground(painter, viewport()->rect());
    painter.setFont(SongFont());
    // Walking visual positions and mapping each to its logical index paints moved sections in
    // their shown order.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        // sectionViewportPosition includes the horizontal scroll, so a section scrolled partly out
        // starts at a negative x.
        const QRect rect(sectionViewportPosition(logical), 0, sectionSize(logical), height());
        if (rect.width() > 0)
            DrawSection(painter, logical, rect);
    }
}

void CSkinHeaderCtrl::DrawSection(QPainter& painter, int logical, const QRect& rect)
{
    painter.setPen(Qt::white);
    painter.drawLine(rect.right(), rect.top() + 1, rect.right(), rect.bottom());

    const SortArrow arrow = ArrowOf(logical);
    // The down arrow's size places either arrow, and no arrow is drawn in a section narrower than
    // the image. For example, an image 9 by 5 sits at top (23-5)/2 = 9 and left rect.right()-11.
    const int w = GetImageWidth(downArrow_), h = GetImageHeight(downArrow_);
    if (arrow != kNoArrow && rect.width() >= w) {
        const QRect place(rect.right() - w - 2, rect.top() + (kHeight - h) / 2, w, h);
        DrawImageStream(arrow == kArrowUp ? upArrow_ : downArrow_, painter, place);
    }

    // The title keeps 5 pixels on the left and 13 on the right when an arrow is present, 5
    // otherwise.
    const int rightInset = arrow != kNoArrow ? 13 : 5;
    const QRect text = rect.adjusted(5, 1, -rightInset, -1);
    const auto alignment = model() ? model()->headerData(logical, Qt::Horizontal,
                                                         Qt::TextAlignmentRole)
                                         .value<Qt::Alignment>()
                                   : Qt::Alignment();
    // Only the horizontal bits of the model's alignment are used, with left when it has none;
    // vertical placement is always centred.
    const Qt::Alignment horizontal =
        alignment & Qt::AlignHorizontal_Mask ? alignment & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    const QString title =
        model() ? model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    painter.setPen(Qt::black);
    painter.drawText(text, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, title);
}
