#pragma once

#include "Event.h"
#include "ThreadQueue.h"
#include "WinTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform {

// A started thread as a handle: its id, whether it still runs, and a join
// with a time limit. The thread makes its message queue before Start
// returns, so a message posted to Id() right away is not lost; the queue
// goes when the body returns.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Lets a thread that still runs go on alone.
    ~Thread();

    // False (and nothing started) when a thread is held already or none can
    // be created. The body must not throw.
    bool Start(std::function<void()> body);

    bool HasThread() const { return thread_.joinable(); }
    // Safe to read from any thread; set before the body runs.
    ThreadId Id() const { return id_; }
    bool IsCurrent() const;
    // True until the body has returned.
    bool IsRunning();

    // Waits up to timeoutMs (INFINITE: no limit) for the body to return;
    // WAIT_OBJECT_0 or WAIT_TIMEOUT. Either way the handle is given up
    // afterwards: a thread that did not end goes on detached. A thread that
    // joins itself does not wait (WAIT_TIMEOUT).
    DWORD Join(DWORD timeoutMs);

private:
    std::thread thread_;
    std::atomic<ThreadId> id_{0};
    std::shared_ptr<Event> finished_;
};

} // namespace platform
