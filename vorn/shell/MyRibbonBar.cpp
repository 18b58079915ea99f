/*
 * Counts every category activation and posts its index to the owner.
 */
#include "MyRibbonBar.h"

#include "Messages.h"

bool CMyRibbonBar::SetActiveCategory(int index)
{
    RibbonBar::SetActiveCategory(index);
    ++activations_;
    PostMessage(owner_, WM_RIBBON_CATEGORY_CHANGED, WPARAM(index), 0);
    return true;
}
