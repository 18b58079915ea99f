/*
 * Builds the page search on CFingerprintCheck, which is given the message ids, three fetches at
 * once, two failures before a page is given up and a scaled stale time. The base calls
 * RunController, Fetch for each link index and OnGivenUp for a page given up, while fetches_ holds
 * each link's found, answered and failure state. Fetch threads write redirect targets into urls_,
 * so it is read and written there under urlLock_.
 */
#include "FindWordsInPage.h"

#include "RuntimeTiming.h"
#include "ThreadMessages.h"
#include "TraceClient.h"

#include <new>

using MYSTRING_QV::CMyString;

namespace FIND_WORD_IN_PAGE_QV {
namespace {

constexpr int kFetchesAtOnce = 3;
constexpr int kFailuresToGiveUp = 2;

} // namespace

IFindWordsInPage* CreateFindWordsInPage() { return new (std::nothrow) CFindWordsInPage; }

CFindWordsInPage::CFindWordsInPage()
    : CFingerprintCheck({WM_PAGE_FETCH_DONE, WM_FETCH_WATCHDOG}, kFetchesAtOnce, kFailuresToGiveUp,
                        ScaledMs(FINDWORDS_STALE_MS), EarlyStop::Final)
{
}

void CFindWordsInPage::Release()
{
    // The check is ended first, so no controller or fetch thread still uses the object once it is
    // deleted.
    EndCheck();
    delete this;
}

void CFindWordsInPage::SetWords(const std::vector<CMyString>* words)
{
    if (words)
        words_ = *words;
}

// Every link gets a fetch, also past the twentieth.
void CFindWordsInPage::SetUrls(const std::vector<CMyString>* urls)
{
    if (!urls)
        return;
    urls_ = *urls;
    // Sizes the per-link state to the link count, so each flag vector lines up with urls_ index by
    // index.
    fetches_.Reset(urls_.size());
}

void CFindWordsInPage::GetAnsweredFlags(std::vector<char>* out)
{
    if (out)
        *out = fetches_.AnsweredFlags();
}

void CFindWordsInPage::SetCallback(int context, IFindWordURLCallBack* callback)
{
    context_ = context;
    callback_ = callback;
}

int CFindWordsInPage::Start() { return StartCheck(words_) ? 1 : 0; }

void CFindWordsInPage::Stop() { StopCheck(); }

bool CFindWordsInPage::Wait() { return WaitForCheck(); }

void CFindWordsInPage::GetFoundFlags(std::vector<char>* out)
{
    if (out)
        *out = fetches_.FoundFlags();
}

void CFindWordsInPage::GetUrls(std::vector<CMyString>* out)
{
    if (out)
        *out = urls_;
}

void CFindWordsInPage::RunController()
{
    if (StartFetching())
        RunFetchLoop();
    EndCheckLoop();
}

// The number written is one more than the failures counted.
void CFindWordsInPage::OnGivenUp(int index)
{
    const CMyString text = TraceGivenUpPage(Url(index), "百度", fetches_[index].failures + 1);
    if (callback_)
        callback_->OnFetchUrl(context_, text.c_str());
}

CMyString CFindWordsInPage::Url(int index)
{
    // Copied under the lock, because a fetch thread's redirect callback may overwrite this entry
    // at the same time.
    CAutoLock lock(&urlLock_);
    return urls_[static_cast<size_t>(index)];
}

void CFindWordsInPage::Fetch(int index)
{
    SearchPage(index, Url(index).c_str(), [this, index](const char* location) {
        {
            CAutoLock lock(&urlLock_);
            urls_[static_cast<size_t>(index)] = location;
        }
        // The lock's scope has closed, so the caller's callback never runs while urlLock_ is held.
        if (callback_)
            callback_->OnFetchUrl(context_, location);
    });
}

} // namespace FIND_WORD_IN_PAGE_QV
