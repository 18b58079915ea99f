/*
 * Implements the child-frame base. Each frame owns a MessagePort, and the port's handle names the
 * frame in the activation, selection and closing notices it posts to the main frame.
 */
#include "VornChildFrame.h"

#include "Messages.h"

CVornChildFrame::CVornChildFrame(HWND mainFrame, unsigned int closedMessage, bool reportActivation)
    : mainFrame_(mainFrame), closedMessage_(closedMessage), reportActivation_(reportActivation),
      port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); })),
      handle_(port_->Handle())
{
    // Closing deletes the frame, so the destructor's closed message follows every close.
    setAttribute(Qt::WA_DeleteOnClose);
    // The notice is posted before the frame becomes active, so the main frame hears of every
    // activation.
    connect(this, &QMdiSubWindow::aboutToActivate, this, &CVornChildFrame::ReportActive);
}

CVornChildFrame::~CVornChildFrame()
{
    // The port goes first, so nothing reaches a frame that is half gone.
    delete port_;
    // handle_ was taken from the port at construction, so it still names this frame after the port
    // is deleted.
    if (closedMessage_ != 0)
        PostMessage(mainFrame_, closedMessage_, 0, LPARAM(handle_));
}

void CVornChildFrame::SetFrameTitle(const QString& title)
{
    setWindowTitle(title);
    // Retitling posts the active notice again, as activation does.
    ReportActive();
}

LRESULT CVornChildFrame::WindowProc(Message& /*message*/)
{
    return 0;
}

void CVornChildFrame::NotifySelectionChanged() const
{
    PostMessage(mainFrame_, WM_CHILD_SELECTION_CHANGED, 0, LPARAM(handle_));
}

void CVornChildFrame::ReportActive()
{
    if (reportActivation_)
        PostMessage(mainFrame_, WM_CHILD_FRAME_ACTIVE, 0, LPARAM(handle_));
}
