#include "FrameCloser.h"

#include "Messages.h"
#include "VornChildFrame.h"

#include <QCloseEvent>
#include <QMdiArea>

FrameCloser::FrameCloser(CVornChildFrame& frame, std::function<void()> endJobs)
    : frame_(frame), endJobs_(std::move(endJobs))
{
}

FrameCloser::~FrameCloser()
{
    closer_.Join(INFINITE);
}

void FrameCloser::OnCloseEvent(QCloseEvent* event)
{
    if (jobsEnded_) {
        event->accept();
        return;
    }
    event->ignore();
    Withdraw();
    PostMessage(frame_.Handle(), WM_FRAME_SHUTDOWN);
}

void FrameCloser::Shutdown()
{
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    Withdraw();
    if (!closer_.Start(&FrameCloser::EndJobs, this, frame_.Handle()))
        EndJobs(frame_.Handle());
}

// Hidden in its place, the window would stay the area's active one, and the
// tabbed view would bring the next window forward without maximising it: the
// area would lose its layout for good. So the window leaves the area while
// it still shows, as a window does that closes at once, and the main window
// keeps it until it goes (program exit must still end its threads). It
// leaves maximised no more: a maximised sub-window shows itself again on
// the next style change (a new sign-in sets the look again), over the
// whole main window.
void FrameCloser::Withdraw()
{
    if (QMdiArea* area = frame_.mdiArea())
        frame_.setParent(area->window());
    frame_.setWindowState(Qt::WindowNoState);
    frame_.hide();
}

// The window outlives the closer: it goes only after joining it.
void FrameCloser::EndJobs(HWND frame)
{
    endJobs_();
    PostMessage(frame, WM_JOBS_ENDED);
}

void FrameCloser::OnJobsEnded()
{
    closer_.Join(INFINITE);
    jobsEnded_ = true;
    frame_.close();
}
