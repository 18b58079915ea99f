#include "WorkerThread.h"

#include "CrashHandler.h"
#include "SignIn.h"
#include "ThreadCloser.h"

#include <optional>

bool CWorkerThread::Launch(std::function<void()> body)
{
    auto thread = std::make_unique<platform::Thread>();
    // The thread works for the sign-in it was started under; one started
    // outside any (a long-lived thread of the frame) follows the program's.
    bool started = thread->Start([body = std::move(body), signIn = CurrentSignIn()] {
        platform::PrepareThreadForCrashReports();
        std::optional<SignInScope> scope;
        if (signIn != kNoSignIn)
            scope.emplace(signIn);
        body();
    });
    if (!started)
        return false;
    thread_ = std::move(thread);
    return true;
}

bool CWorkerThread::StartAsWork(std::function<void()> body, std::string write)
{
    // Counted from here, so that an end that comes before the thread runs
    // still finds it; uncounted as soon as the body is done.
    auto work = std::make_shared<std::optional<SignInWork>>(std::in_place, std::move(write));
    return Launch([work, body = std::move(body)] {
        if ((*work)->Start())
            body();
        work->reset();
    });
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
