/*
 * Implements IMMITimer with one platform periodic timer that drives a list of entries. Each entry
 * counts down ticks and fires OnTimer(id) at zero. listLock_ guards the list, the notify pointer
 * and the ticker. The shared gate's mutex is held around each OnTimer, so Release, Initialize and
 * RemoveTimer can wait out a callback running on another thread. The tick lambda owns a copy of
 * the gate, so the gate lives on while a callback deletes the timer.
 */
#include "CMMTimer.h"

#include "RuntimeTiming.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace {

// The timer whose OnTimer the calling thread is inside of, if any: such a
// thread must not wait for the callback in progress, which is its own.
thread_local const CMMTimer* notifyingTimer = nullptr;

} // namespace

IMMITimer* CreateMMTimer() { return new (std::nothrow) CMMTimer; }

// The order matters. The list is emptied under the lock, then the wait for a running callback,
// then the tick is destroyed, which waits for its thread, and only then is the object deleted.
void CMMTimer::Release()
{
    std::unique_ptr<platform::PeriodicTimer> ticker;
    {
        std::lock_guard lock(listLock_);
        ticker = StopUnderLock();
    }
    WaitForCallbackInProgress();
    ticker.reset();
    delete this;
}

void CMMTimer::Initialize(IMMITimerNotify* notify, UINT delayMs, UINT /*resolutionMs*/)
{
    std::unique_ptr<platform::PeriodicTimer> ticker;
    {
        std::lock_guard lock(listLock_);
        ticker = StopUnderLock();
        notify_ = notify;
        delayMs_ = ScaledMs(delayMs);
    }
    WaitForCallbackInProgress();
}

bool CMMTimer::AddTimer(int periodTicks, int id)
{
    if (periodTicks < 1)
        return false;
    std::lock_guard lock(listLock_);
    if (std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }))
        return false;
    // The tick starts only with the first entry and uses the delay set by the last Initialize.
    if (!ticker_) {
        auto ticker = std::make_unique<platform::PeriodicTimer>();
        const bool started = ticker->Start(std::chrono::milliseconds(delayMs_),
                                           [this, gate = gate_](const std::stop_token& stop) { Tick(stop, *gate); });
        if (!started)
            return false;
        ticker_ = std::move(ticker);
    }
    // Countdown starts at the period, so period 3 fires on every third tick.
    entries_.push_back({id, periodTicks, periodTicks});
    return true;
}

void CMMTimer::RemoveTimer(int id)
{
    std::unique_ptr<platform::PeriodicTimer> ticker;
    {
        std::lock_guard lock(listLock_);
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
        if (entries_.empty())
            ticker = StopUnderLock();
    }
    WaitForCallbackInProgress();
}

void CMMTimer::Tick(const std::stop_token& stop, CallbackGate& gate)
{
    IMMITimerNotify* notify = nullptr;
    // The due ids are taken under the list lock and called outside it. OnTimer may then call
    // AddTimer or RemoveTimer, which take that same non-recursive mutex.
    for (int id : CountDown(&notify)) {
        std::lock_guard calling(gate.calling);
        // A stop may have come from the previous callback, which may even
        // have released this object: look no further than the token then.
        if (stop.stop_requested())
            return;
        // An earlier callback in this same tick may have removed this id or emptied the list.
        if (!notify || !HasEntry(id))
            continue;
        notifyingTimer = this;
        notify->OnTimer(id);
        notifyingTimer = nullptr;
    }
}

std::vector<int> CMMTimer::CountDown(IMMITimerNotify** notify)
{
    std::vector<int> due;
    std::lock_guard lock(listLock_);
    for (Entry& entry : entries_) {
        if (entry.countdown > 0)
            --entry.countdown;
        // With period 2 the countdown goes 2→1 with no call, then 1→0, which fires and resets it
        // to 2.
        if (entry.countdown == 0) {
            due.push_back(entry.id);
            entry.countdown = entry.period;
        }
    }
    *notify = notify_;
    return due;
}

bool CMMTimer::HasEntry(int id)
{
    std::lock_guard lock(listLock_);
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
}

std::unique_ptr<platform::PeriodicTimer> CMMTimer::StopUnderLock()
{
    // With the list empty, a tick still running finds nothing due, and HasEntry turns away the ids
    // it already gathered.
    entries_.clear();
    return std::move(ticker_);
}

void CMMTimer::WaitForCallbackInProgress()
{
    // Taking the mutex and dropping it at once returns only when no OnTimer is running on another
    // thread. Inside OnTimer it is skipped, since that thread holds the mutex itself.
    if (notifyingTimer != this)
        std::lock_guard waited(gate_->calling);
}
