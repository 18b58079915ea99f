#pragma once

#include "Controller.h"
#include "FingerprintMatcher.h"
#include "IRunable.h"
#include "MMTimer.h"
#include "MyString.h"
#include "PageFetchPool.h"
#include "ThreadQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What the fingerprint search of the natural result pages and the 360 check
// share: a controller thread that drives a pool of page fetches under a
// watchdog, each page read searched for the fingerprints, and a stop that
// may come from another thread at any moment. Start and stop are
// serialised, and a stop is final, so none is lost.
class CPageCheck : public IRunable, public IMMITimerNotify {
public:
    // How a stop that comes before the start is taken.
    enum class EarlyStop { Final, Ignored };

    int Run(int index, int param1, int param2) override;
    void Stop(int index) override;
    void OnFinished(int index) override;
    void OnTimer(int id) override;

protected:
    CPageCheck(UINT fetchDoneMessage, int fetchesAtOnce, int failuresToGiveUp, DWORD staleMs, EarlyStop earlyStop);
    ~CPageCheck() = default;

    // The controller's work, on its own thread: it starts fetches and runs
    // RunFetchLoop, then ends with EndCheckLoop.
    virtual void RunController() = 0;
    // The fetch of page `index`, on a thread of its own.
    virtual void Fetch(int index) = 0;
    // Page `index` was given up after its last failure.
    virtual void OnGivenUp(int index) = 0;

    // False when the check was started before or stopped for good.
    bool StartCheck(const std::vector<MYSTRING_QV::CMyString>& fingerprints);
    void StopCheck();
    // Waits for the controller; true when the check was not stopped.
    bool WaitForCheck();
    // Stops and waits for a check still running (before the owner is freed).
    void EndCheck();
    // To the controller, from any thread.
    bool Post(UINT message);

    // Takes thread messages until WM_QUIT or until a handler gives false:
    // finished fetches and the watchdog here, any other message `other`.
    void RunFetchLoop(const std::function<bool(const platform::ThreadMessage&)>& other = {});
    void EndCheckLoop();
    // Starts the first fetches, unless stopped; false when none started.
    bool StartFetching();
    // Reads the page of fetch `index` and searches it; a page not read
    // leaves the fetch not done, which counts as a failure.
    void SearchPage(int index, const char* url, const std::function<void(const char* location)>& onRedirect = {});

    CPageFetchPool fetches_;

private:
    bool OnFetchDone(int index);

    const UINT fetchDoneMessage_;
    const EarlyStop earlyStop_;
    CController controller_;
    std::unique_ptr<const CFingerprintMatcher> matcher_;
    std::mutex startStopLock_; // Start on a job's thread against Stop from the engine's
    std::atomic<bool> stopped_{false};
};
