#pragma once

#include "FetchPage.h"
#include "FingerprintCheck.h"
#include "HttpComponent.h"
#include "IRunable.h"
#include "IString.h"
#include "IThread.h"
#include "MyString.h"

#include <vector>

namespace C360SEARCH_QV {

// Told once the result list of a keyword's 360 Search page has been read.
class I360GetURLEvent {
public:
    virtual void OnGetUrlFinished() = 0;

protected:
    I360GetURLEvent() = default;
    I360GetURLEvent(const I360GetURLEvent&) = default;
    I360GetURLEvent& operator=(const I360GetURLEvent&) = default;
    ~I360GetURLEvent() = default;
};

// Fetches and reads the 360 Search result page of one keyword on a thread
// of its own, then tells its sink.
class I360GetURL {
public:
    // Stops and waits for the thread, then frees the object.
    virtual void Release() = 0;
    virtual void SetEventSink(I360GetURLEvent* sink) = 0;
    // Keyword in the program's code page.
    virtual void SetKeyword(const char* keyword) = 0;
    virtual bool Start() = 0;
    // Aborts the fetch and waits for the thread to end.
    virtual void Stop() = 0;
    virtual void GetUrls(std::vector<MYSTRING_QV::CMyString>* out) = 0;
    // Which step of the fetch failed; None once the page arrived.
    virtual FetchFailure GetSearchFailure() = 0;
    // Whether the page that arrived was a 360 Search result page.
    virtual bool GotResultPage() = 0;

protected:
    I360GetURL() = default;
    I360GetURL(const I360GetURL&) = default;
    I360GetURL& operator=(const I360GetURL&) = default;
    ~I360GetURL() = default;
};

class C360GetURL final : public I360GetURL, public IRunable {
public:
    C360GetURL() = default;
    C360GetURL(const C360GetURL&) = delete;
    C360GetURL& operator=(const C360GetURL&) = delete;

    void Release() override;
    void SetEventSink(I360GetURLEvent* sink) override;
    void SetKeyword(const char* keyword) override;
    bool Start() override;
    void Stop() override;
    void GetUrls(std::vector<MYSTRING_QV::CMyString>* out) override;
    FetchFailure GetSearchFailure() override { return failure_; }
    bool GotResultPage() override { return resultPage_; }

    int Run(int index, int param1, int param2) override;
    void Stop(int index) override;
    void OnFinished(int index) override;

private:
    ~C360GetURL() = default;

    I360GetURLEvent* sink_ = nullptr;
    MYSTRING_QV::CMyString keyword_;
    IHttpComponent* http_ = nullptr;
    IThread* runner_ = nullptr;
    std::vector<MYSTRING_QV::CMyString> urls_;
    FetchFailure failure_ = FetchFailure::Connect;
    bool resultPage_ = false;
};

// The fingerprint check on 360 Search for one keyword: its result page is
// read, every result page fetched (at most four at a time) and searched.
// Calling order: SetKeyword, AddFingerprint per fingerprint, Start; Wait
// and GetResult; Stop may come from another thread; Release last.
class I360Search {
public:
    // Stops and waits for a check still running, then frees the object.
    virtual void Release() = 0;
    virtual void SetKeyword(const char* keyword) = 0;
    virtual void AddFingerprint(const char* text) = 0;
    virtual bool Start() = 0;
    // Once started: the check ends soon. Before Start it does nothing.
    virtual void Stop() = 0;
    // Waits for the check to end; true when it was not stopped.
    virtual bool Wait() = 0;
    // The 1-based places of the results whose pages hold a fingerprint,
    // joined by ","; empty when none did. Always true.
    virtual bool GetResult(IString* out) = 0;
    // After Wait: whether the keyword's result page was read, and when it
    // was not, which step of its fetch failed (None: the page that came
    // was no result page).
    virtual bool GotResultPage() = 0;
    virtual FetchFailure GetSearchFailure() = 0;

protected:
    I360Search() = default;
    I360Search(const I360Search&) = default;
    I360Search& operator=(const I360Search&) = default;
    ~I360Search() = default;
};

class C360Search final : public I360Search, public CFingerprintCheck, public I360GetURLEvent {
public:
    C360Search();
    C360Search(const C360Search&) = delete;
    C360Search& operator=(const C360Search&) = delete;

    void Release() override;
    void SetKeyword(const char* keyword) override;
    void AddFingerprint(const char* text) override;
    bool Start() override;
    void Stop() override;
    bool Wait() override;
    bool GetResult(IString* out) override;
    bool GotResultPage() override { return resultPage_; }
    FetchFailure GetSearchFailure() override { return failure_; }

    using CPageCheck::Stop;
    void OnGetUrlFinished() override;

private:
    ~C360Search() = default;

    void RunController() override;
    void Fetch(int index) override;
    void OnGivenUp(int index) override;
    bool OnUrlListReady();
    void EndListFetcher();

    MYSTRING_QV::CMyString keyword_;
    I360GetURL* listFetcher_ = nullptr;
    std::vector<MYSTRING_QV::CMyString> fingerprints_;
    // Filled on the controller thread before any fetch starts; fixed after.
    std::vector<MYSTRING_QV::CMyString> urls_;
    // Written on the controller thread, read after Wait.
    FetchFailure failure_ = FetchFailure::Connect;
    bool resultPage_ = false;
};

// Null when allocation fails.
I360Search* Create360Search();
I360GetURL* Create360GetURL();

} // namespace C360SEARCH_QV
