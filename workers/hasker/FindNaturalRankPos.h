#pragma once

#include "MyString.h"
#include "PageCheck.h"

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

class CFindNaturalRankPos final : public IFindNaturalRankPos, public CPageCheck {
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

    using CPageCheck::Stop;

private:
    ~CFindNaturalRankPos() = default;

    void RunController() override;
    // Fetch i finds its page when link i leads to the target.
    void Fetch(int index) override;
    // Once a link leads to the target and every link before it is done, the
    // lowest matching place is known.
    bool Settled(int index) override;

    std::vector<MYSTRING_QV::CMyString> links_;  // at most kMaxLinks
    MYSTRING_QV::CMyString target_;               // normalised for comparing
};

} // namespace BAIDUSEARCH_QV
