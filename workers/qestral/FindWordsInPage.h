#pragma once

#include "FindWordURLCallBack.h"
#include "FingerprintCheck.h"
#include "Lock.h"
#include "MyString.h"

#include <vector>

namespace FIND_WORD_IN_PAGE_QV {

// Fetches the page behind each of a list of links, at most three at a
// time, and tells for each whether it holds any of the fingerprints; on the
// way it notes where each link led. A page that fails twice is given up and
// traced. Calling order: SetWords, SetUrls, SetCallback, Start, Wait, then
// GetFoundFlags and GetUrls; Stop may come from another thread at any time;
// Release last.
class IFindWordsInPage {
public:
    // Stops and waits for a search still running, then frees the object.
    virtual void Release() = 0;
    // Fingerprints in the program's code page, copied.
    virtual void SetWords(const std::vector<MYSTRING_QV::CMyString>* words) = 0;
    virtual void SetUrls(const std::vector<MYSTRING_QV::CMyString>* urls) = 0;
    // 1 when the search was started; 0 when it was stopped before or had
    // been started already.
    virtual int Start() = 0;
    // Final: the search ends soon, and a search not yet started never runs.
    virtual void Stop() = 0;
    // Waits for the search to end; true when it was not stopped.
    virtual bool Wait() = 0;
    // One flag per URL: 1 when its page holds a fingerprint.
    virtual void GetFoundFlags(std::vector<char>* out) = 0;
    virtual void SetCallback(int context, IFindWordURLCallBack* callback) = 0;
    // The URLs, each replaced by its redirect target when one was seen.
    virtual void GetUrls(std::vector<MYSTRING_QV::CMyString>* out) = 0;
    // One flag per URL: 1 when one of its fetches got an answer, so that it
    // was followed; 0 when none did (no connection, time-out, cut, 5xx).
    virtual void GetAnsweredFlags(std::vector<char>* out) = 0;

protected:
    IFindWordsInPage() = default;
    IFindWordsInPage(const IFindWordsInPage&) = default;
    IFindWordsInPage& operator=(const IFindWordsInPage&) = default;
    ~IFindWordsInPage() = default;
};

class CFindWordsInPage final : public IFindWordsInPage, public CFingerprintCheck {
public:
    CFindWordsInPage();
    CFindWordsInPage(const CFindWordsInPage&) = delete;
    CFindWordsInPage& operator=(const CFindWordsInPage&) = delete;

    void Release() override;
    void SetWords(const std::vector<MYSTRING_QV::CMyString>* words) override;
    void SetUrls(const std::vector<MYSTRING_QV::CMyString>* urls) override;
    int Start() override;
    void Stop() override;
    bool Wait() override;
    void GetFoundFlags(std::vector<char>* out) override;
    void SetCallback(int context, IFindWordURLCallBack* callback) override;
    void GetUrls(std::vector<MYSTRING_QV::CMyString>* out) override;
    void GetAnsweredFlags(std::vector<char>* out) override;

    using CPageCheck::Stop;

private:
    ~CFindWordsInPage() = default;

    void RunController() override;
    void Fetch(int index) override;
    void OnGivenUp(int index) override;
    MYSTRING_QV::CMyString Url(int index);

    std::vector<MYSTRING_QV::CMyString> words_;
    // Entry i is the page of fetch i, replaced by its redirect target.
    std::vector<MYSTRING_QV::CMyString> urls_;
    LOCK_QV::CCriticalSection urlLock_;
    int context_ = 0;
    IFindWordURLCallBack* callback_ = nullptr;
};

// Null when allocation fails.
IFindWordsInPage* CreateFindWordsInPage();

} // namespace FIND_WORD_IN_PAGE_QV
