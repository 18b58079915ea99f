#pragma once

#include "ImageStream.h"

#include <QLabel>
#include <QWidget>

class QComboBox;

// A label drawn straight over whatever lies beneath it.
class CTransParentStatic : public QLabel {
public:
    explicit CTransParentStatic(const QString& text, QWidget* parent = nullptr);
};

// A bar holding a label and a combo box over the headerBK.PNG background
// (none when that image is missing). Narrowing the bar shrinks, then hides,
// the combo and then the label.
class CToolBarForCombox : public QWidget {
public:
    CToolBarForCombox(const QString& labelText, QWidget* parent = nullptr);

    QComboBox* Combo() const { return combo_; }
    CTransParentStatic* Label() const { return label_; }

    static constexpr int kHeight = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageStream background_;
    CTransParentStatic* label_;
    QComboBox* combo_;
};
