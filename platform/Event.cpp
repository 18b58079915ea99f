/*
 * A flag guarded by a mutex and a condition variable: Set raises it and wakes one waiter or all by
 * mode, and Wait clears it itself for an auto-reset event.
 */
#include "Event.h"

#include <chrono>

namespace platform {

Event::Event(Mode mode, bool signalled) : mode_(mode), signalled_(signalled) {}

void Event::Set()
{
    // Notifying under the lock lets a waiter destroy the event as soon as its
    // wait returns.
    std::lock_guard lock(mutex_);
    signalled_ = true;
    if (mode_ == Mode::ManualReset)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

DWORD Event::Wait(DWORD timeoutMs)
{
    std::unique_lock lock(mutex_);
    const auto isSignalled = [this] { return signalled_; };
    if (timeoutMs == INFINITE) {
        changed_.wait(lock, isSignalled);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The predicate is tested before any waiting, so a timeout of 0 returns at once.
        if (!changed_.wait_until(lock, deadline, isSignalled))
            return WAIT_TIMEOUT;
    }
    if (mode_ == Mode::AutoReset)
        signalled_ = false;
    return WAIT_OBJECT_0;
}

} // namespace platform
