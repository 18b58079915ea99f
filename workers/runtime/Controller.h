#pragma once

#include "IRunable.h"
#include "MMTimer.h"
#include "WorkerPattern.h"

#include <mutex>

// An owner's controller thread (index -1 of its IRunable) together with its
// watchdog entry. The entry is armed right after the thread has started and
// removed by the thread itself once its loop has ended, in that order even
// when the loop ends at once: no entry outlives its loop, and no tick meets
// a controller that is being replaced.
class CController {
public:
    explicit CController(int watchdogEntry) : watchdog_(watchdogEntry) {}
    CController(const CController&) = delete;
    CController& operator=(const CController&) = delete;
    // Joins and frees a thread still held.
    ~CController() { Release(); }

    // Starts body->Run(-1, 0, 0) and arms the watchdog for `notify`. False
    // when a thread is held already or none could be made.
    bool Start(IRunable* body, IMMITimerNotify* notify);
    // The controller thread, once its loop has ended: removes the entry.
    void EndLoop();

    bool HasThread() const { return runner_.HasRunner(); }
    bool IsRunning() const { return runner_.IsRunning(); }
    // Any thread; false without a running controller.
    bool Post(UINT message, WPARAM wParam = 0);
    // The body's Stop(-1), on the calling thread.
    void RequestStop();
    // Milliseconds since the controller, or any thread it started, last got
    // an answer from a server; since the start when none came yet.
    DWORD SilentFor(DWORD now) const { return runner_.SilentFor(now); }
    // Waits without limit for the thread to end. The runner stays held, so
    // a late RequestStop or Post from another thread is still safe.
    void Join();
    // Joins and frees the runner; Start may then run again.
    void Release();

private:
    std::mutex armLock_;
    CSlotRunner runner_;
    CWatchdog watchdog_; // after the runner: its timer goes first
};
