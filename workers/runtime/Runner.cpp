#include "Runner.h"

#include "Progress.h"

#include <new>

namespace {

// Neither Run nor OnFinished may let an exception leave the thread; the
// owner learns of the end through OnFinished in every case, so a slot whose
// work threw is not left busy for good.
void RunBody(IRunable* body, int index, int param1, int param2, std::atomic<int>& result)
{
    try {
        result = body->Run(index, param1, param2);
    } catch (...) {
    }
    try {
        body->OnFinished(index);
    } catch (...) {
    }
}

} // namespace

IThread* CreateRunner() { return new (std::nothrow) CRunner; }

void CRunner::Release() { delete this; }

void CRunner::Start(IRunable* body, int index, int param1, int param2)
{
    if (thread_.HasThread())
        return;
    body_ = body;
    index_ = index;
    result_ = std::make_shared<std::atomic<int>>(0);
    auto result = result_;
    thread_.Start([body, index, param1, param2, result, progress = CurrentProgress()] {
        const CProgressScope scope(progress);
        if (body)
            RunBody(body, index, param1, param2, *result);
    });
}

bool CRunner::PostMsg(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const DWORD id = thread_.Id();
    return id != 0 && platform::PostThreadMessage(id, msg, wParam, lParam);
}

int CRunner::GetResult() { return *result_; }

bool CRunner::IsRunning() { return thread_.IsRunning(); }

DWORD CRunner::GetThreadId() { return thread_.Id(); }

void CRunner::RequestStop()
{
    if (body_)
        body_->Stop(index_);
}

DWORD CRunner::Join(DWORD timeoutMs)
{
    if (!thread_.HasThread())
        return 0;
    if (thread_.IsCurrent()) {  // a thread cannot wait for itself: just let go
        thread_.Join(0);
        return 0;
    }
    return thread_.Join(timeoutMs);
}
