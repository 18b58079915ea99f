/*
 * Runs controller message loops, starts worker slots and tests them for silence, and keeps
 * watchdog timer entries; Start hands each new thread a fresh progress mark that ProdIfStale later
 * reads.
 */
#include "WorkerPattern.h"

namespace {

constexpr UINT kWatchdogTickMs = 1000;
constexpr UINT kWatchdogResolutionMs = 500;
// With 1000 ms ticks and a period of three, a check comes every 3000 ms, so a worker silent past
// its limit is prodded up to three seconds late.
constexpr int kWatchdogPeriodTicks = 3;

} // namespace

void RunMessageLoop(const std::function<bool(const platform::ThreadMessage&)>& handle)
{
    platform::ThreadMessage msg;
    while (platform::GetThreadMessage(msg)) {
        if (!handle(msg))
            return;
    }
}

bool CSlotRunner::Start(IRunable* body, int index)
{
    if (runner_)
        return false;
    runner_ = CreateRunner();
    if (!runner_)
        return false;
    progress_ = std::make_shared<CProgressMark>(CurrentProgress());
    const CProgressScope scope(progress_); // the new thread reports to it
    runner_->Start(body, index, 0, 0);
    return true;
}

bool CSlotRunner::PostMsg(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return runner_ && runner_->PostMsg(msg, wParam, lParam);
}

void CSlotRunner::RequestStop()
{
    if (runner_)
        runner_->RequestStop();
}

void CSlotRunner::Join()
{
    if (runner_)
        runner_->Join(INFINITE);
}

void CSlotRunner::JoinAndRelease()
{
    if (!runner_)
        return;
    runner_->Join(INFINITE);
    runner_->Release();
    runner_ = nullptr;
}

bool CSlotRunner::ProdIfStale(DWORD now, DWORD limitMs)
{
    // progress_ is set whenever runner_ is, since Start makes the mark before it returns true.
    if (!runner_ || progress_->SilentFor(now) <= limitMs)
        return false;
    runner_->RequestStop();
    // Restarting means the next prod comes only after another full limit, not at every check.
    progress_->Restart(now);
    return true;
}

CWatchdog::~CWatchdog()
{
    if (timer_)
        timer_->Release();
}

bool CWatchdog::Arm(IMMITimerNotify* notify)
{
    if (!timer_) {
        // Made and initialized only once; a later Arm after Disarm reuses this timer.
        timer_ = CreateMMTimer();
        if (!timer_)
            return false;
        timer_->Initialize(notify, kWatchdogTickMs, kWatchdogResolutionMs);
    }
    return timer_->AddTimer(kWatchdogPeriodTicks, entryId_);
}

void CWatchdog::Disarm()
{
    if (timer_)
        timer_->RemoveTimer(entryId_);
}
