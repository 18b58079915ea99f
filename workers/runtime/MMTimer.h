#pragma once

#include "WinTypes.h"

// The timer's one callback. Called on the timer's own thread without any of
// the timer's locks held, so it may add or remove entries.
class IMMITimerNotify {
public:
    virtual void OnTimer(int id) = 0;

protected:
    IMMITimerNotify() = default;
    IMMITimerNotify(const IMMITimerNotify&) = default;
    IMMITimerNotify& operator=(const IMMITimerNotify&) = default;
    ~IMMITimerNotify() = default;
};

// A periodic tick shared by several entries: entry `id` with period n gets
// OnTimer(id) every n-th tick, the first n ticks after AddTimer. Calling
// order: Initialize, AddTimer per entry, RemoveTimer per entry, Release.
class IMMITimer {
public:
    // Stops the timer (waiting for a callback in progress on another thread)
    // and frees the object; no OnTimer follows.
    virtual void Release() = 0;
    // Starts from a stopped timer with a tick of delayMs. The sleep to a
    // steady-clock deadline is finer than any resolution one could ask for,
    // so resolutionMs has no effect.
    virtual void Initialize(IMMITimerNotify* notify, UINT delayMs, UINT resolutionMs) = 0;
    // False for a period below 1, for an id already present, and when the
    // tick cannot run (no Initialize with a delay yet).
    virtual bool AddTimer(int periodTicks, int id) = 0;
    // After it returns, no OnTimer for this id begins and none is running
    // (unless called from inside that OnTimer). Removing the last entry
    // stops the tick; a later AddTimer starts it again.
    virtual void RemoveTimer(int id) = 0;

protected:
    IMMITimer() = default;
    IMMITimer(const IMMITimer&) = default;
    IMMITimer& operator=(const IMMITimer&) = default;
    ~IMMITimer() = default;
};

// Null when allocation fails.
IMMITimer* CreateMMTimer();
