#pragma once

#include "EnumPtr.h"

// The URL engine of libHasker.so, as the main program sees it: for each URL
// with a keyword, whether Baidu has indexed it, the title and date of its
// indexed entry (or its own page title), and its natural rank for the
// keyword within the first five result pages.

#define HASKER_API __attribute__((visibility("default")))

// Why the search engine failed a URL (IHaskerEvents::OnSearchFailed) or a
// run (OnUnreachable).
enum HaskerSearchFailure {
    kSearchUnreachable = 1,    // no answer: no connection, a cut answer or an error status
    kSearchSilent = 2,         // it did not answer within the URL's time bound
    kSearchNotResultPage = 3,  // it answered with a page that is not its result page
};

// Implemented by the main program; called on the engine's own thread, so an
// implementation only posts a message.
class IHaskerEvents {
public:
    // Once per URL, after its job has finished or given up; never after Stop.
    virtual void OnUrlDone(int urlId) = 0;
    // Just before the OnUrlDone of a URL given up because the search engine
    // failed its last attempt (a HaskerSearchFailure); the URL's row keeps
    // no answer. Never after Stop.
    virtual void OnSearchFailed(int urlId, int reason) = 0;
    // After so many URLs in a row were given up, or once the search engine
    // stopped answering, the run has ended without the rest: no OnUrlDone
    // follows. `reason` is that of the last URL given up. Never after Stop.
    virtual void OnUnreachable(int reason) = 0;

protected:
    IHaskerEvents() = default;
    IHaskerEvents(const IHaskerEvents&) = default;
    IHaskerEvents& operator=(const IHaskerEvents&) = default;
    ~IHaskerEvents() = default;
};

// Calling order for one run, all on one thread: Initialize, SetEventSink,
// AddUrl per row, Start; GetResult for each id OnUrlDone reported (also while
// the run goes on); Stop to end early; Release last.
class IHasker {
public:
    // Stops a run still going on and frees the engine.
    virtual void Release() = 0;
    // Null: no events.
    virtual void SetEventSink(IHaskerEvents* sink) = 0;
    // Stops a run still going on and starts over with an empty list.
    virtual void Initialize() = 0;
    // Texts in the ANSI code page; white space at both ends is trimmed.
    virtual void AddUrl(int id, const char* url, const char* keyword) = 0;
    // Checks every URL added, two at a time. Nothing happens without URLs.
    virtual void Start() = 0;
    // Returns once no engine thread runs.
    virtual void Stop() = 0;
    // One row of seven columns (ID, HAVEURL, TITLE, URLTIME, URL, WORDNAME,
    // RANK), ANSI; the caller releases it. Null for an id never added.
    virtual IEnumPtr* GetResult(int id) = 0;

protected:
    IHasker() = default;
    IHasker(const IHasker&) = default;
    IHasker& operator=(const IHasker&) = default;
    ~IHasker() = default;
};

// A new engine; null when it cannot be made.
extern "C" HASKER_API IHasker* CreateHasker();
