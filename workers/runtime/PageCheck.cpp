/*
 * Drives one page check as the IRunable body of a controller thread and its fetch threads. Run
 * sends index -1 to the controller loop and each index known to fetches_ to Fetch. When a fetch
 * thread ends, OnFinished posts fetchDone to the controller, whose RunFetchLoop hands it to
 * OnFetchDone to start the next page. The watchdog timer tick also becomes a message, so stale
 * fetches are prodded on the controller thread. startStopLock_ keeps StartCheck and StopCheck
 * apart, so a stop cannot slip in between the check and the start.
 */
#include "PageCheck.h"

#include "ThreadMessages.h"
#include "WorkerPattern.h"

CPageCheck::CPageCheck(Messages messages, int fetchesAtOnce, int failuresToGiveUp, DWORD staleMs,
                       EarlyStop earlyStop)
    : fetches_(fetchesAtOnce, failuresToGiveUp, staleMs),
      messages_(messages),
      earlyStop_(earlyStop),
      controller_(IDT_FETCH_WATCHDOG)
{
}

int CPageCheck::Run(int index, int, int)
{
    if (index == -1)
        RunController();
    else if (fetches_.Contains(index))
        Fetch(index);
    return 0;
}

void CPageCheck::Stop(int index)
{
    if (index == -1)
        controller_.Post(WM_QUIT);
    else
        fetches_.Abort(index);
}

void CPageCheck::OnFinished(int index)
{
    if (fetches_.Contains(index))
        controller_.Post(messages_.fetchDone, static_cast<WPARAM>(index));
}

void CPageCheck::OnTimer(int id)
{
    if (id == IDT_FETCH_WATCHDOG)
        controller_.Post(messages_.watchdog);
}

bool CPageCheck::StartCheck(const std::function<void()>& prepare)
{
    std::lock_guard lock(startStopLock_);
    // Once any StopCheck has set stopped_, StartCheck on this object always fails.
    if (stopped_ || controller_.HasThread())
        return false;
    if (prepare)
        prepare();
    return controller_.Start(this, this);
}

void CPageCheck::StopCheck()
{
    std::lock_guard lock(startStopLock_);
    // With EarlyStop::Ignored, a stop before the controller thread exists does nothing and a later
    // start still works; otherwise stopped_ blocks every later start.
    if (earlyStop_ == EarlyStop::Ignored && !controller_.HasThread())
        return;
    stopped_ = true;
    controller_.RequestStop();
}

bool CPageCheck::WaitForCheck()
{
    controller_.Join();
    // False when the check was stopped instead of ending on its own.
    return !stopped_;
}

void CPageCheck::EndCheck()
{
    if (controller_.IsRunning()) {
        StopCheck();
        controller_.Join();
    }
}

bool CPageCheck::Post(UINT message) { return controller_.Post(message); }

void CPageCheck::RunFetchLoop(const std::function<bool(const platform::ThreadMessage&)>& other)
{
    RunMessageLoop([&](const platform::ThreadMessage& msg) {
        if (msg.message == messages_.fetchDone)
            return OnFetchDone(static_cast<int>(msg.wParam));
        if (msg.message == messages_.watchdog) {
            fetches_.ProdStaleFetches();
            return true;
        }
        // Messages that are not fetch or watchdog messages go to the caller's handler, and they
        // keep the loop running when there is none.
        return other ? other(msg) : true;
    });
}

void CPageCheck::EndCheckLoop()
{
    controller_.EndLoop();
    fetches_.EndAll();
}

bool CPageCheck::StartFetching() { return !stopped_ && fetches_.StartFirst(this); }

// A page that failed goes again before pages further down; once stopped, or
// once the check is settled, no page is started.
bool CPageCheck::OnFetchDone(int index)
{
    if (!fetches_.Contains(index))
        return true;
    if (fetches_.EndFetch(index))
        OnGivenUp(index);
    if (Settled(index))
        return false;
    // True keeps the loop running while a next page starts or some fetch is still out; false ends
    // it once nothing is started and all fetches are done.
    return (!stopped_ && fetches_.StartNext(this)) || !fetches_.AllDone();
}
