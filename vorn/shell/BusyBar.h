#pragma once

#include <QProgressBar>

// The bar of the busy dialogs: each step moves it on by one from 1 to 99,
// then it starts again at 1, for as long as the work lasts.
class CBusyBar : public QProgressBar {
public:
    explicit CBusyBar(QWidget* parent = nullptr);
    void Step();

private:
    int position_ = 1;
};
