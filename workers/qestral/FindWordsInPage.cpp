#include "FindWordsInPage.h"

#include "FetchPage.h"
#include "PageText.h"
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

CFindWordsInPage::CFindWordsInPage() : fetches_(kFetchesAtOnce, kFailuresToGiveUp, ScaledMs(FINDWORDS_STALE_MS)) {}

void CFindWordsInPage::Release()
{
    if (controller_.IsRunning()) {
        Stop();
        controller_.Join();
    }
    delete this;
}

void CFindWordsInPage::SetWords(const std::vector<CMyString>* words)
{
    if (words)
        words_ = *words;
}

// Every link gets a record, also past the twentieth.
void CFindWordsInPage::SetUrls(const std::vector<CMyString>* urls)
{
    if (!urls)
        return;
    urls_ = *urls;
    fetches_.Reset(urls_.size());
}

void CFindWordsInPage::SetCallback(int context, IFindWordURLCallBack* callback)
{
    context_ = context;
    callback_ = callback;
}

int CFindWordsInPage::Start()
{
    std::lock_guard lock(startStopLock_);
    if (stopped_ || controller_.HasThread())
        return 0;
    matcher_ = std::make_unique<const CFingerprintMatcher>(words_);
    return controller_.Start(this, this) ? 1 : 0;
}

void CFindWordsInPage::Stop()
{
    std::lock_guard lock(startStopLock_);
    stopped_ = true;
    controller_.RequestStop();
}

bool CFindWordsInPage::Wait()
{
    controller_.Join();
    return !stopped_;
}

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

int CFindWordsInPage::Run(int index, int, int)
{
    if (index == -1)
        RunController();
    else if (fetches_.Contains(index))
        Fetch(index);
    return 0;
}

void CFindWordsInPage::Stop(int index)
{
    if (index == -1)
        controller_.Post(WM_QUIT);
    else
        fetches_.Abort(index);
}

void CFindWordsInPage::OnFinished(int index)
{
    if (fetches_.Contains(index))
        controller_.Post(WM_PAGE_FETCH_DONE, static_cast<WPARAM>(index));
}

void CFindWordsInPage::OnTimer(int id)
{
    if (id == IDT_FETCH_WATCHDOG)
        controller_.Post(WM_FETCH_WATCHDOG);
}

void CFindWordsInPage::RunController()
{
    if (!stopped_ && fetches_.StartFirst(this)) {
        RunMessageLoop([this](const platform::ThreadMessage& msg) {
            if (msg.message == WM_PAGE_FETCH_DONE)
                return OnFetchDone(static_cast<int>(msg.wParam));
            if (msg.message == WM_FETCH_WATCHDOG)
                fetches_.ProdStaleFetches();
            return true;
        });
    }
    controller_.EndLoop();
    fetches_.EndAll();
}

// Once stopped no further page is started.
bool CFindWordsInPage::StartNextFetch() { return !stopped_ && fetches_.StartNext(this); }

bool CFindWordsInPage::OnFetchDone(int index)
{
    if (!fetches_.Contains(index))
        return true;
    if (fetches_.EndFetch(index)) {
        // The number written is one more than the failures counted.
        const CMyString text = TraceGivenUpPage(Url(index), "百度", fetches_[index].failures + 1);
        if (callback_)
            callback_->OnFetchUrl(context_, text.c_str());
    }
    return StartNextFetch() || !fetches_.AllDone();
}

CMyString CFindWordsInPage::Url(int index)
{
    CAutoLock lock(&urlLock_);
    return urls_[static_cast<size_t>(index)];
}

void CFindWordsInPage::Fetch(int index)
{
    CPageFetchPool::Record& record = fetches_[index];
    if (stopped_)
        return;
    CMyString page;
    const bool fetched = FetchPage(*record.http, Url(index).c_str(), page, [this, index](const char* location) {
        {
            CAutoLock lock(&urlLock_);
            urls_[static_cast<size_t>(index)] = location;
        }
        if (callback_)
            callback_->OnFetchUrl(context_, location);
    });
    if (!fetched || stopped_)
        return;
    const std::string utf8Page = PageAsUtf8(page);
    if (stopped_)
        return;
    record.found = matcher_->Matches(utf8Page) ? 1 : 0;
    record.done = 1;
}

} // namespace FIND_WORD_IN_PAGE_QV
