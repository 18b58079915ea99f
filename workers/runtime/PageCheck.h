#pragma once

#include "Controller.h"
#include "IRunable.h"
#include "MMTimer.h"
#include "PageFetchPool.h"
#include "ThreadQueue.h"

#include <atomic>
#include <functional>
#include <mutex>

// What the checks that read a list of pages share (the keyword engine's
// fingerprint search and 360 check, the URL engine's rank resolver): a
// controller thread that drives a pool of page fetches under a watchdog,
// and a stop that may come from another thread at any moment. Start and
// stop are serialised, and a stop is final, so none is lost.
class CPageCheck : public IRunable, public IMMITimerNotify {
public:
    // How a stop that comes before the start is taken.
    enum class EarlyStop { Final, Ignored };

    // The check's thread messages to its controller.
    struct Messages {
        UINT fetchDone; // wParam: the fetch's index
        UINT watchdog;
    };

    int Run(int index, int param1, int param2) override;
    void Stop(int index) override;
    void OnFinished(int index) override;
    void OnTimer(int id) override;

protected:
    CPageCheck(Messages messages, int fetchesAtOnce, int failuresToGiveUp, DWORD staleMs, EarlyStop earlyStop);
    ~CPageCheck() = default;

    // The controller's work, on its own thread: it starts fetches and runs
    // RunFetchLoop, then ends with EndCheckLoop.
    virtual void RunController() = 0;
    // The fetch of page `index`, on a thread of its own.
    virtual void Fetch(int index) = 0;
    // Page `index` was given up after its last failure.
    virtual void OnGivenUp(int) {}
    // After the fetch of page `index` has ended: true when the check needs
    // no further page.
    virtual bool Settled(int) { return false; }

    // False when the check was started before or stopped for good.
    // `prepare` runs right before the controller starts, under the start
    // lock, so what it sets never changes under a running check.
    bool StartCheck(const std::function<void()>& prepare = {});
    void StopCheck();
    // Waits for the controller; true when the check was not stopped.
    bool WaitForCheck();
    // Stops and waits for a check still running (before the owner is freed).
    void EndCheck();
    bool Stopped() const { return stopped_; }
    // To the controller, from any thread.
    bool Post(UINT message);

    // Takes thread messages until WM_QUIT or until a handler gives false:
    // finished fetches and the watchdog here, any other message `other`.
    void RunFetchLoop(const std::function<bool(const platform::ThreadMessage&)>& other = {});
    void EndCheckLoop();
    // Starts the first fetches, unless stopped; false when none started.
    bool StartFetching();

    CPageFetchPool fetches_;

private:
    bool OnFetchDone(int index);

    const Messages messages_;
    const EarlyStop earlyStop_;
    CController controller_;
    std::mutex startStopLock_; // Start on the owner's thread against Stop from any other
    std::atomic<bool> stopped_{false};
};
