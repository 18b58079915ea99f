#pragma once

#include "VornChildFrame.h"

class CSkinListCtrl;

// A child window whose client area is one result list: the list fills it,
// sends its sort, click and command messages to the window's handle and
// tells the main frame when its selection changes. The window gives the
// list its columns and its model.
class CResultListFrame : public CVornChildFrame {
public:
    bool HasSelection() const override;
    CSkinListCtrl* List() const { return list_; }

protected:
    // List() is null, after telling the user, when the list cannot be made.
    CResultListFrame(HWND mainFrame, unsigned int closedMessage, int listId);

    CSkinListCtrl* const list_;
};
