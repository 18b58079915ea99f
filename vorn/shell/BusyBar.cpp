/*
 * Each Step shows the next value from 1 to 99, then wraps to 1.
 */
#include "BusyBar.h"

CBusyBar::CBusyBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

void CBusyBar::Step()
{
    setRange(0, 100);
    if (position_ >= 100)
        position_ = 1;
    setValue(position_);
    ++position_;
}
