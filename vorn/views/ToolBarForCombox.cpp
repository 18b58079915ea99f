/*
 * Lays out a label and a combo box on one fixed-height bar over a skin background image. The
 * constructor places both at fixed positions. resizeEvent then recomputes them from the bar's
 * width, first the label and then the combo box just to its right.
 */
#include "ToolBarForCombox.h"

#include "Fonts.h"

#include <QComboBox>
#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr int kMargin = 5;
constexpr int kTop = 5;
constexpr int kLabelWidth = 60;
constexpr int kComboWidth = 180;
constexpr int kControlHeight = 20;

} // namespace

CTransParentStatic::CTransParentStatic(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

CToolBarForCombox::CToolBarForCombox(const QString& labelText, QWidget* parent)
    : QWidget(parent), label_(new CTransParentStatic(labelText, this)), combo_(new QComboBox(this))
{
    LoadImageStream(background_, SkinImagePath("headerBK.PNG"));
    setFixedHeight(kHeight);
    label_->setFont(SongFont());
    label_->setGeometry(kMargin, kTop, kLabelWidth, kControlHeight);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    combo_->setFont(SongFont());
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setGeometry(kMargin + kLabelWidth + kMargin, kTop, kComboWidth, kControlHeight);
}

void CToolBarForCombox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawImageStream(background_, painter, rect());
}

void CToolBarForCombox::resizeEvent(QResizeEvent* event)
{
    const int cx = event->size().width();
    QRect label = label_->geometry();
    // Full label when cx > 65, otherwise squeezed to cx - 10, hidden at 10 or less.
    if (cx > kMargin + kLabelWidth) {
        label.setRect(kMargin, label.top(), kLabelWidth, label.height());
        label_->show();
    } else if (cx > 2 * kMargin) {
        label.setRect(kMargin, label.top(), cx - 2 * kMargin, label.height());
        label_->show();
    } else {
        label_->hide();
    }
    label_->setGeometry(label);

    // Taken from the label's new rect, so the label must be laid out first; for the full label,
    // right() is 64 and comboLeft is 70.
    const int comboLeft = label.right() + 1 + kMargin;
    // Full combo needs cx >= 255; for cx = 150 the second branch gives width 150 - 5 - 70 = 75; at
    // cx <= 90 it hides.
    if (cx >= comboLeft + kComboWidth + kMargin) {
        combo_->setGeometry(comboLeft, combo_->y(), kComboWidth, combo_->height());
        combo_->show();
    } else if (cx > comboLeft + 4 * kMargin) {
        combo_->setGeometry(comboLeft, combo_->y(), cx - kMargin - comboLeft, combo_->height());
        combo_->show();
    } else {
        combo_->hide();
    }
}
