#pragma once

#include "HttpComponent.h"
#include "IRunable.h"
#include "IThread.h"
#include "MMTimer.h"
#include "MyString.h"
#include "Released.h"
#include "ThreadMessages.h"
#include "WorkerPattern.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace BAIDUSEARCH_QV {

// Finds at which place of one result page a URL stands: follows each natural
// link's redirects, three links at a time, and compares the last redirect
// target with the URL. Calling order on one thread: SetUrls, Start, Wait,
// GetMatchIndex, Release; Stop may come from any thread at any time.
class IFindNaturalRankPos {
public:
    // Stops and waits for a search still running, then frees the object.
    virtual void Release() = 0;
    // The links in page order, copied; at most the first 20 are followed.
    virtual void SetUrls(const std::vector<MYSTRING_QV::CMyString>& links) = 0;
    // Does nothing once stopped.
    virtual void Start(const char* url) = 0;
    // Waits without limit for the search to end; at once when none runs.
    virtual void Wait() = 0;
    // The 1-based place of the first link that leads to the URL; -1 when none.
    virtual int GetMatchIndex() = 0;
    // Ends the search soon; sticky, so a stop before Start is not lost.
    virtual void Stop() = 0;

protected:
    IFindNaturalRankPos() = default;
    IFindNaturalRankPos(const IFindNaturalRankPos&) = default;
    IFindNaturalRankPos& operator=(const IFindNaturalRankPos&) = default;
    ~IFindNaturalRankPos() = default;
};

// Null when allocation fails.
IFindNaturalRankPos* CreateFindNaturalRankPos();

class CFindNaturalRankPos final : public IFindNaturalRankPos, public IRunable, public IMMITimerNotify {
public:
    static constexpr int kMaxLinks = 20;
    static constexpr int kParallelFetches = 3;
    static constexpr int kAttempts = 3;

    CFindNaturalRankPos() = default;
    CFindNaturalRankPos(const CFindNaturalRankPos&) = delete;
    CFindNaturalRankPos& operator=(const CFindNaturalRankPos&) = delete;

    // IFindNaturalRankPos
    void Release() override;
    void SetUrls(const std::vector<MYSTRING_QV::CMyString>& links) override;
    void Start(const char* url) override;
    void Wait() override;
    int GetMatchIndex() override;
    void Stop() override;

    // IRunable: -1 is the controller, 0..19 the fetch of that link.
    int Run(int index, int param1, int param2) override;
    void Stop(int index) override;
    void OnFinished(int index) override;

    // IMMITimerNotify
    void OnTimer(int id) override;

private:
    // Link i's fetch. The controller thread alone starts, stops and frees
    // it; the fetch thread writes done and matched before it reports back.
    struct FetchSlot {
        std::atomic<bool> done{false};  // read by the watchdog while the fetch runs
        std::atomic<bool> matched{false};
        int attempts = 0;
        Released<IHttpComponent> http;
        CSlotRunner runner;
    };

    ~CFindNaturalRankPos() = default;

    int UsedLinks() const;
    void RunController();
    // The first three fetches; false when none of them runs.
    bool StartFirstFetches();
    void Fetch(FetchSlot& slot, const MYSTRING_QV::CMyString& link);
    bool StartFetch(int index);
    bool OnFetchDone(int index);
    bool StartNextOrGoOn();
    void OnWatchdog();
    void StopFetches();

    std::vector<MYSTRING_QV::CMyString> links_;
    MYSTRING_QV::CMyString target_;  // normalised for comparing
    std::array<FetchSlot, kMaxLinks> slots_;

    // Guards the stop flag and the making of the controller against Stop
    // and OnTimer from other threads. Never held while waiting for a thread.
    std::mutex controlLock_;
    bool stopped_ = false;
    IThread* controller_ = nullptr;  // made by Start, kept until Release
    CWatchdog watchdog_{IDT_FETCH_WATCHDOG};
};

} // namespace BAIDUSEARCH_QV
