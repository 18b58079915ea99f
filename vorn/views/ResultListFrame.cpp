/*
 * Creates the skin list, places it in the frame's client area and relays each change of its
 * selection to the frame's notification.
 */
#include "ResultListFrame.h"

#include "SkinListCtrl.h"

#include <QItemSelectionModel>

CResultListFrame::CResultListFrame(HWND mainFrame, unsigned int closedMessage, int listId)
    : CVornChildFrame(mainFrame, closedMessage), list_(CSkinListCtrl::Create(listId, this))
{
    // Without a list, nothing is placed or connected.
    if (!list_)
        return;
    list_->PlaceIn(*this);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { NotifySelectionChanged(); });
}

bool CResultListFrame::HasSelection() const
{
    return list_->HasSelection();
}
