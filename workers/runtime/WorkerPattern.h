#pragma once

#include "IThread.h"
#include "MMTimer.h"
#include "Progress.h"
#include "ThreadQueue.h"

#include <functional>

// The pieces of the pattern every engine follows: a controller thread that
// runs a thread-message loop, worker slots whose runners report their end by
// a message, and a watchdog that asks a worker that got no answer for too
// long to stop.

// The controller's loop: takes thread messages until WM_QUIT, or until
// `handle` answers false.
void RunMessageLoop(const std::function<bool(const platform::ThreadMessage&)>& handle);

// The runner of one worker slot (or of a controller) and its progress mark:
// its thread, and every runner started from it, reports there each answer
// it gets from a server.
class CSlotRunner {
public:
    CSlotRunner() = default;
    CSlotRunner(const CSlotRunner&) = delete;
    CSlotRunner& operator=(const CSlotRunner&) = delete;
    // Joins and releases a runner still held.
    ~CSlotRunner() { JoinAndRelease(); }

    // Makes a runner and starts body->Run(index, 0, 0) on it; false when no
    // runner could be made or one is held already.
    bool Start(IRunable* body, int index);
    bool HasRunner() const { return runner_ != nullptr; }
    bool IsRunning() const { return runner_ && runner_->IsRunning(); }
    // False without a runner.
    bool PostMsg(UINT msg, WPARAM wParam, LPARAM lParam);
    void RequestStop();
    // Waits without limit for the thread. The runner stays held, so a late
    // RequestStop or PostMsg from another thread is still safe.
    void Join();
    // Waits without limit for the thread, then frees the runner.
    void JoinAndRelease();

    // The watchdog's test: when more than limitMs have passed without an
    // answer since the start or the last prod, asks the body to stop and
    // restarts the clock. A slow worker whose answers keep coming is left
    // alone however long it runs. True when it prodded.
    bool ProdIfStale(DWORD now, DWORD limitMs);
    // Milliseconds without an answer since the last start; 0 before the
    // first start.
    DWORD SilentFor(DWORD now) const { return progress_ ? progress_->SilentFor(now) : 0; }

private:
    IThread* runner_ = nullptr;
    // Kept after the runner is released: a late reader finds a mark.
    std::shared_ptr<CProgressMark> progress_;
};

// An owner's watchdog entry: one OnTimer(entryId) every three ticks of a
// second on a timer the owner keeps from its first Arm to its destruction.
class CWatchdog {
public:
    explicit CWatchdog(int entryId) : entryId_(entryId) {}
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;
    ~CWatchdog();

    // False when no timer could be made or the entry is armed already.
    bool Arm(IMMITimerNotify* notify);
    void Disarm();

private:
    const int entryId_;
    IMMITimer* timer_ = nullptr;
};
