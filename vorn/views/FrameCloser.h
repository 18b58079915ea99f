#pragma once

#include "MessageLayer.h"
#include "WorkerThread.h"

#include <functional>

class CVornChildFrame;
class QCloseEvent;

// How a child window with threads of its own closes without the UI thread
// waiting for them: a close takes the window out of the child-window area,
// hides it and asks for a shutdown, the threads end on a closer thread, and
// once they have (WM_JOBS_ENDED) the window closes for real. The window
// declares its closer after everything `endJobs` touches, so that the closer
// is joined first.
class FrameCloser {
public:
    // `endJobs` runs on the closer thread.
    FrameCloser(CVornChildFrame& frame, std::function<void()> endJobs);
    // Only at program exit can the closer still run: then waiting for it is
    // what ends the threads before the program goes.
    ~FrameCloser();
    FrameCloser(const FrameCloser&) = delete;
    FrameCloser& operator=(const FrameCloser&) = delete;

    // The window's closeEvent: accepted once the threads have ended,
    // otherwise ignored, the window taken out and a shutdown posted to it.
    void OnCloseEvent(QCloseEvent* event);
    // Takes the window out and ends its threads; safe to call again.
    void Shutdown();
    // WM_JOBS_ENDED.
    void OnJobsEnded();
    // A shutdown was asked for: the window is on its way out.
    bool IsShuttingDown() const { return shuttingDown_; }

private:
    // Takes the window out of the child-window area and hides it.
    void Withdraw();
    void EndJobs(HWND frame);

    CVornChildFrame& frame_;
    std::function<void()> endJobs_;
    bool shuttingDown_ = false;
    bool jobsEnded_ = false;
    CWorkerThread closer_;
};
