/*
 * Runs the 360 Search fingerprint check for one keyword. C360GetURL fetches the keyword's result
 * page on a thread of its own, reads the links and tells its sink. C360Search's controller creates
 * that fetcher and waits in the fetch loop for its notice. It then joins the fetcher, takes the
 * list, gives each link a fetch and starts fetching. GetResult reports the places of the pages
 * where a fingerprint was found.
 */
#include "So360Search.h"

#include "FetchPage.h"
#include "PageText.h"
#include "RuntimeTiming.h"
#include "ThreadMessages.h"
#include "SearchHosts.h"
#include "So360ResultList.h"
#include "TraceClient.h"

#include <new>

using MYSTRING_QV::CMyString;

namespace C360SEARCH_QV {
namespace {

// Up to four result pages are fetched at once, and a page is given up once it has failed three
// times.
constexpr int kFetchesAtOnce = 4;
constexpr int kFailuresToGiveUp = 3;

} // namespace

// nothrow makes a failed allocation return null instead of throwing.
I360Search* Create360Search() { return new (std::nothrow) C360Search; }
I360GetURL* Create360GetURL() { return new (std::nothrow) C360GetURL; }

// ---- the result list ----

void C360GetURL::Release()
{
    // The thread is joined before the object is deleted.
    Stop();
    delete this;
}

void C360GetURL::SetEventSink(I360GetURLEvent* sink) { sink_ = sink; }

void C360GetURL::SetKeyword(const char* keyword) { keyword_ = keyword; }

bool C360GetURL::Start()
{
    http_ = CreateHttpComponent();
    runner_ = CreateRunner();
    // If only one of the two was created, it stays until Stop or Release frees it.
    if (!http_ || !runner_)
        return false;
    http_->Reset();
    runner_->Start(this, 0, 0, 0);
    return true;
}

void C360GetURL::Stop()
{
    if (runner_) {
        runner_->RequestStop();
        // The thread is joined before http_ is released, because Run still uses http_.
        runner_->Join(INFINITE);
        runner_->Release();
        runner_ = nullptr;
    }
    if (http_) {
        http_->Release();
        http_ = nullptr;
    }
}

void C360GetURL::GetUrls(std::vector<CMyString>* out)
{
    if (out)
        *out = urls_;
}

int C360GetURL::Run(int, int, int)
{
    // The keyword goes into the query as URL-encoded UTF-8, matching the ie=utf-8 parameter.
    const CMyString url = "http://" + So360Host() + "/s?ie=utf-8&q=" + keyword_.ToUtf8().UrlEncode();
    CMyString page;
    FetchPage(*http_, url.c_str(), page, {}, &failure_);
    // The page is converted to the code page only when its head declares UTF-8.
    page = PageAsAnsi(page);
    // Only a result page lists results: anything else leads nowhere.
    resultPage_ = failure_ == FetchFailure::None && Is360ResultPage(page);
    if (resultPage_)
        urls_ = Read360ResultList(page);
    return 0;
}

// Aborting the fetch makes Run return soon.
void C360GetURL::Stop(int) { http_->Abort(); }

void C360GetURL::OnFinished(int)
{
    if (sink_)
        sink_->OnGetUrlFinished();
}

// ---- the check ----

// A stop before the start has no effect: the keyword job always waits for a
// check it started, and stops it itself when its own search was stopped.
C360Search::C360Search()
    : CFingerprintCheck({WM_360_FETCH_DONE, WM_FETCH_WATCHDOG}, kFetchesAtOnce, kFailuresToGiveUp,
                        ScaledMs(SEARCH360_STALE_MS), EarlyStop::Ignored)
{
}

void C360Search::Release()
{
    EndCheck();
    delete this;
}

void C360Search::SetKeyword(const char* keyword) { keyword_ = keyword; }

void C360Search::AddFingerprint(const char* text)
{
    if (!text)
        return;
    CMyString trimmed(text);
    trimmed.Trim();
    // Only fingerprints that are blank after trimming are skipped; the others are kept untrimmed.
    if (!trimmed.empty())
        fingerprints_.emplace_back(text);
}

bool C360Search::Start()
{
    // Start reports true even when StartCheck declines.
    StartCheck(fingerprints_);
    return true;
}

void C360Search::Stop() { StopCheck(); }

bool C360Search::Wait() { return WaitForCheck(); }

bool C360Search::GetResult(IString* out)
{
    if (!out)
        return true;
    out->Clear();
    const std::string places = JoinFoundPlaces(fetches_.FoundFlags());
    if (!places.empty())
        out->Assign(places.c_str());
    return true;
}

// Runs on the list thread, so the notice is posted to the controller thread.
void C360Search::OnGetUrlFinished() { Post(WM_360_URLLIST_READY); }

void C360Search::RunController()
{
    listFetcher_ = Create360GetURL();
    if (listFetcher_) {
        listFetcher_->SetEventSink(this);
        listFetcher_->SetKeyword(keyword_.c_str());
        if (listFetcher_->Start()) {
            RunFetchLoop([this](const platform::ThreadMessage& msg) {
                // Other messages keep the loop going; a false from OnUrlListReady, meaning no
                // fetch started, ends it.
                return msg.message != WM_360_URLLIST_READY || OnUrlListReady();
            });
        }
    }
    // Also covers a loop that ended by a stop before the list arrived.
    EndListFetcher();
    EndCheckLoop();
}

// The list's thread is joined before the list is read and the fetcher freed.
bool C360Search::OnUrlListReady()
{
    urls_.clear();
    if (listFetcher_) {
        // The fetcher's thread is joined here, so its results are read only after it has written
        // them.
        listFetcher_->Stop();
        listFetcher_->GetUrls(&urls_);
        failure_ = listFetcher_->GetSearchFailure();
        resultPage_ = listFetcher_->GotResultPage();
    }
    EndListFetcher();
    fetches_.Reset(urls_.size()); // every result gets a fetch, also past the thirtieth
    return StartFetching();
}

void C360Search::EndListFetcher()
{
    if (listFetcher_) {
        listFetcher_->Release();
        listFetcher_ = nullptr;
    }
}

// The number written is one more than the failures counted.
void C360Search::OnGivenUp(int index)
{
    TraceGivenUpPage(urls_[static_cast<size_t>(index)], "360", fetches_[index].failures + 1);
}

// Runs on a fetch's own thread and only reads urls_, which stays fixed once fetching starts.
void C360Search::Fetch(int index) { SearchPage(index, urls_[static_cast<size_t>(index)].c_str()); }

} // namespace C360SEARCH_QV
