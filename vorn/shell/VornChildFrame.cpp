/*
 * Child window that reports to the main frame by posted messages carrying its own address: on
 * activation and retitling when asked to, and on destruction when given a message.
 */
#include "VornChildFrame.h"

#include "Messages.h"

CVornChildFrame::CVornChildFrame(HWND mainFrame, unsigned int closedMessage, bool reportActivation)
    : mainFrame_(mainFrame), closedMessage_(closedMessage), reportActivation_(reportActivation)
{
    // A close deletes the frame, so each close reaches the destructor and its closed message.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QMdiSubWindow::aboutToActivate, this, &CVornChildFrame::ReportActive);
}

CVornChildFrame::~CVornChildFrame()
{
    // Zero means no notice; the pointer arrives after the frame is gone, so it only identifies it.
    if (closedMessage_ != 0)
        PostMessage(mainFrame_, closedMessage_, 0, ToLParam(this));
}

void CVornChildFrame::SetFrameTitle(const QString& title)
{
    setWindowTitle(title);
    ReportActive();
}

void CVornChildFrame::ReportActive()
{
    if (reportActivation_)
        PostMessage(mainFrame_, WM_CHILD_FRAME_ACTIVE, 0, ToLParam(this));
}
