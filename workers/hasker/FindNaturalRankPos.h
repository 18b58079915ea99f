#pragma once

#include "Controller.h"
#include "IRunable.h"
#include "MMTimer.h"
#include "MyString.h"
#include "PageFetchPool.h"
#include "ThreadMessages.h"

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

    CFindNaturalRankPos();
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
    ~CFindNaturalRankPos() = default;

    void RunController();
    // Fetch i's record is found when link i leads to the target.
    void Fetch(int index);
    bool OnFetchDone(int index);

    std::vector<MYSTRING_QV::CMyString> links_;  // at most kMaxLinks
    MYSTRING_QV::CMyString target_;               // normalised for comparing
    CPageFetchPool fetches_;
    CController controller_{IDT_FETCH_WATCHDOG};
    std::mutex startStopLock_;  // Start on the reader's thread against Stop from any other
    bool stopped_ = false;      // final, so that a stop before Start is not lost
};

} // namespace BAIDUSEARCH_QV
