/*
 * Lays out the caption bar's label beside a side image, and keeps that image visible only while
 * the text set, plain or rich, is non-empty; Text reads rich content back as plain text.
 */
#include "CaptionBar.h"

#include "CommandIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>

namespace {

constexpr unsigned int kBarImage = 230;

} // namespace

CCaptionBar::CCaptionBar(QWidget* parent) : QWidget(parent), image_(new QLabel(this)), text_(new QLabel(this))
{
    setObjectName(QStringLiteral("CaptionBar"));
    setAttribute(Qt::WA_StyledBackground);
    image_->setPixmap(CommandIcon(kBarImage, QStringLiteral("收"), 16).pixmap(16, 16));
    image_->hide();
    text_->setObjectName(QStringLiteral("CaptionText"));
    // No selection, link clicks or outside opening, so rich text is only shown.
    text_->setTextInteractionFlags(Qt::NoTextInteraction);
    text_->setOpenExternalLinks(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(image_);
    layout->addWidget(text_, 1);
}

void CCaptionBar::SetText(const QString& text)
{
    text_->setTextFormat(Qt::PlainText);
    text_->setText(text);
    image_->setVisible(!text.isEmpty());
}

void CCaptionBar::SetRichText(const QString& html)
{
    text_->setTextFormat(Qt::RichText);
    text_->setText(html);
    image_->setVisible(!html.isEmpty());
}

QString CCaptionBar::Text() const
{
    // Rich text goes through a QTextDocument, so "a &amp; <b>b</b>" reads "a & b".
    if (text_->textFormat() != Qt::RichText)
        return text_->text();
    QTextDocument document;
    document.setHtml(text_->text());
    return document.toPlainText();
}
