#pragma once

#include "MessageLayer.h"
#include "RibbonBar.h"

// The main frame's ribbon: every category activation, refused or not, is
// told to the owner window.
class CMyRibbonBar : public RibbonBar {
public:
    using RibbonBar::RibbonBar;

    void SetOwner(HWND owner) { owner_ = owner; }
    bool SetActiveCategory(int index) override;
    // How many activations there have been: one that came after a moment
    // was asked for after it.
    unsigned Activations() const { return activations_; }

private:
    HWND owner_ = kNoWindow;
    unsigned activations_ = 0;
};
