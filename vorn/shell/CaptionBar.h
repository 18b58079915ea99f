#pragma once

#include <QWidget>

class QLabel;

// The caption bar below the ribbon: one line of text on a pale background,
// with the bar's image at its side.
class CCaptionBar : public QWidget {
public:
    explicit CCaptionBar(QWidget* parent = nullptr);
    // Shown as it stands, whatever it holds.
    void SetText(const QString& text);
    // Rich text whose outside parts are escaped already (CaptionBarHtml);
    // it loads no resources and opens nothing.
    void SetRichText(const QString& html);
    // The text as the user reads it.
    QString Text() const;
    void RemoveText() { SetText(QString()); }

private:
    QLabel* image_;
    QLabel* text_;
};
