#include "FrameCloser.h"

#include "Messages.h"
#include "VornChildFrame.h"

#include <QCloseEvent>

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
    frame_.hide();
    PostMessage(frame_.Handle(), WM_FRAME_SHUTDOWN);
}

void FrameCloser::Shutdown()
{
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    frame_.hide();
    if (!closer_.Start(&FrameCloser::EndJobs, this, frame_.Handle()))
        EndJobs(frame_.Handle());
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
