/*
 * Runs a body on a std::thread that first registers its message queue and id, with a shared event
 * that is set once the body has returned. Start waits until the queue exists, stores the event in
 * finished_ and only then lets the body run. IsRunning and Join read that event; Join then joins
 * or detaches and gives up the handle.
 */
#include "Thread.h"

#include <future>
#include <system_error>

namespace platform {

Thread::~Thread()
{
    if (thread_.joinable())
        thread_.detach();
}

bool Thread::Start(std::function<void()> body)
{
    if (thread_.joinable())
        return false;
    auto finished = std::make_shared<Event>(Event::Mode::ManualReset);
    std::promise<void> queueReady;
    std::future<void> ready = queueReady.get_future();
    std::promise<void> handleStored;
    try {
        // queueReady is captured by reference, so Start must wait on ready below before returning
        // and destroying it.
        thread_ = std::thread([this, &queueReady, go = handleStored.get_future(), finished, body = std::move(body)] {
            CreateThreadQueue();
            id_ = CurrentThreadId();
            queueReady.set_value();
            go.wait();  // the body may look at this handle (a join from inside)
            body();
            DestroyThreadQueue();
            finished->Set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    ready.wait();
    finished_ = std::move(finished);
    handleStored.set_value();
    return true;
}

bool Thread::IsCurrent() const { return thread_.joinable() && thread_.get_id() == std::this_thread::get_id(); }

bool Thread::IsRunning() { return finished_ && finished_->Wait(0) != WAIT_OBJECT_0; }

DWORD Thread::Join(DWORD timeoutMs)
{
    if (!thread_.joinable())
        return WAIT_OBJECT_0;
    const DWORD result = IsCurrent() ? WAIT_TIMEOUT : finished_->Wait(timeoutMs);
    if (result == WAIT_OBJECT_0)
        thread_.join();
    else
        thread_.detach();
    id_ = 0;
    finished_.reset();
    return result;
}

} // namespace platform
