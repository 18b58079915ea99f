#include "WorkerThread.h"

#include "CrashHandler.h"
#include "ThreadCloser.h"

bool CWorkerThread::Launch(std::function<void()> body)
{
    auto thread = std::make_unique<platform::Thread>();
    bool started = thread->Start([body = std::move(body)] {
        platform::PrepareThreadForCrashReports();
        body();
    });
    if (!started)
        return false;
    thread_ = std::move(thread);
    return true;
}

DWORD CWorkerThread::Join(DWORD milliseconds)
{
    if (!thread_)
        return WAIT_OBJECT_0;
    DWORD result = thread_->Join(milliseconds);
    thread_.reset();
    return result;
}

void CWorkerThread::JoinLater() { closer::JoinLater(std::move(thread_)); }

DWORD CWorkerThread::ThreadId() const { return thread_ ? thread_->Id() : 0; }
