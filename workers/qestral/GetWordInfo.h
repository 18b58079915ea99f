#pragma once

#include "EnumPtr.h"
#include "IString.h"

// The contract between the main program and the keyword engine of
// libQestral.so. All texts are in the program's code page (GBK). The order
// of the operations of both interfaces is part of the contract.

#define QESTRAL_API __attribute__((visibility("default")))

// The main program's handlers of the engine's events. Every event is called
// on one of the engine's threads, and only while a sink is set; handlers
// only post messages or queue text.
class IGetWordEvents {
public:
    // The natural and promotion ranks of the keyword's current attempt have
    // just been found; the attempt may still fail.
    virtual void OnKeywordRanked(int keywordId, int context) = 0;
    // The keyword has been checked: its findings and result links, all from
    // the one attempt that reached its end, are readable through the
    // getters. Not once the run was stopped.
    virtual void OnKeywordDone(int keywordId, int context) = 0;
    // Right after each OnKeywordDone and OnKeywordFailed.
    virtual void OnProgress(int doneCount, int totalCount, int context) = 0;
    // Every keyword has been checked or given up; never after Stop, nor
    // after OnUnreachable.
    virtual void OnAllDone(int context) = 0;
    // Progress and failure texts for the log.
    virtual void OnMessage(const char* text, int context) = 0;
    // The keyword was given up after its last failed attempt: it has no
    // findings in this run. `reason` says why its last attempt failed. Not
    // once the run was stopped.
    virtual void OnKeywordFailed(int keywordId, const char* reason, int context) = 0;
    // So many keywords in a row were given up, or nothing has answered for
    // so long, that the search engine cannot be reached: the run has ended
    // without trying the rest, and no OnAllDone follows. `reason` is that of
    // the last keyword given up, or the silence. Not once the run was
    // stopped.
    virtual void OnUnreachable(const char* reason, int context) = 0;
    // A line about the whole run that the log file keeps as well as the
    // pane, e.g. that the search engine has not answered for a while. Not
    // once the run was stopped.
    virtual void OnNotice(const char* text, int context) = 0;

protected:
    IGetWordEvents() = default;
    IGetWordEvents(const IGetWordEvents&) = default;
    IGetWordEvents& operator=(const IGetWordEvents&) = default;
    ~IGetWordEvents() = default;
};

// One keyword engine. A run, on one thread: Initialize, AddKeyword per
// keyword, AddFingerprint per fingerprint, SetDomains, Enable360Search,
// Start. The getters may be called from any thread, also while the run goes
// on. Stop breaks a run off and waits for all of its threads; the next run
// begins with Initialize once the previous one has ended. Before Release,
// Stop.
class IGetWordInfo {
public:
    virtual void Release() = 0;
    virtual void Enable360Search(bool enable) = 0;
    // Not owned; `context` comes back with every event.
    virtual void SetEventSink(IGetWordEvents* events, int context) = 0;
    // Resets the engine for 1 to 20 keywords at once (`threads` is held to
    // that range) with empty tables. False when the tables cannot be made.
    virtual bool Initialize(int threads) = 0;
    virtual void AddKeyword(int id, const char* name) = 0;
    virtual void AddFingerprint(const char* text) = 0;
    // The customer's own domains, one a line.
    virtual void SetDomains(const char* lines) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // The keyword's findings; false for a keyword that was never added. A
    // finding not made yet reads as an empty text.
    virtual bool GetInfoTrace(int id, IString* out) = 0;
    virtual bool GetInfoTrace360(int id, IString* out) = 0;
    virtual bool GetNaturalRank(int id, IString* out) = 0;
    virtual bool GetContestRank(int id, IString* out) = 0;
    virtual bool GetSearchTime(int id, IString* out) = 0;
    // The keyword's result links (ID, RANKPOSITION, GRADE, BAIDUURL, RAWURL,
    // DOMAIN, HAVEFINGERPRINT, URLTIME, SEARCHTIME); null when there are
    // none. The caller releases it.
    virtual IEnumPtr* GetUrls(int id) = 0;
    // The addresses of today's result pages that hold a fingerprint, one a
    // line; false when there are none.
    virtual bool GetTodayFingerprintUrls(int id, IString* out) = 0;

protected:
    IGetWordInfo() = default;
    IGetWordInfo(const IGetWordInfo&) = default;
    IGetWordInfo& operator=(const IGetWordInfo&) = default;
    ~IGetWordInfo() = default;
};

// A new engine; null when allocation fails.
extern "C" QESTRAL_API IGetWordInfo* CreateGetWordInfo();
