#include "So360Search.h"

#include "FetchPage.h"
#include "PageText.h"
#include "RuntimeTiming.h"
#include "SearchHosts.h"
#include "So360ResultList.h"
#include "TraceClient.h"

#include <new>

using MYSTRING_QV::CMyString;

namespace C360SEARCH_QV {
namespace {

constexpr int kFetchesAtOnce = 4;
constexpr int kFailuresToGiveUp = 3;

} // namespace

I360Search* Create360Search() { return new (std::nothrow) C360Search; }
I360GetURL* Create360GetURL() { return new (std::nothrow) C360GetURL; }

// ---- the result list ----

void C360GetURL::Release()
{
    Stop();
    delete this;
}

void C360GetURL::SetEventSink(I360GetURLEvent* sink) { sink_ = sink; }

void C360GetURL::SetKeyword(const char* keyword) { keyword_ = keyword; }

bool C360GetURL::Start()
{
    http_ = CreateHttpComponent();
    runner_ = CreateRunner();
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
    const CMyString url = "http://" + So360Host() + "/s?ie=utf-8&q=" + keyword_.ToUtf8().UrlEncode();
    CMyString page;
    FetchPage(*http_, url.c_str(), page); // whatever arrived is read, also after a failure
    urls_ = Read360ResultList(PageAsAnsi(page));
    return 0;
}

void C360GetURL::Stop(int) { http_->Abort(); }

void C360GetURL::OnFinished(int)
{
    if (sink_)
        sink_->OnGetUrlFinished();
}

// ---- the check ----

C360Search::C360Search() : fetches_(kFetchesAtOnce, kFailuresToGiveUp, ScaledMs(SEARCH360_STALE_MS)) {}

void C360Search::Release()
{
    if (controller_.IsRunning()) {
        Stop();
        controller_.Join();
    }
    delete this;
}

void C360Search::SetKeyword(const char* keyword) { keyword_ = keyword; }

void C360Search::AddFingerprint(const char* text)
{
    if (!text)
        return;
    CMyString trimmed(text);
    trimmed.Trim();
    if (!trimmed.empty())
        fingerprints_.emplace_back(text);
}

bool C360Search::Start()
{
    std::lock_guard lock(startStopLock_);
    if (!controller_.HasThread()) {
        matcher_ = std::make_unique<const CFingerprintMatcher>(fingerprints_);
        controller_.Start(this, this);
    }
    return true;
}

void C360Search::Stop()
{
    std::lock_guard lock(startStopLock_);
    if (!controller_.HasThread())
        return;
    stopped_ = true;
    controller_.RequestStop();
}

bool C360Search::Wait()
{
    controller_.Join();
    return !stopped_;
}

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

int C360Search::Run(int index, int, int)
{
    if (index == -1)
        RunController();
    else if (fetches_.Contains(index))
        Fetch(index);
    return 0;
}

void C360Search::Stop(int index)
{
    if (index == -1)
        controller_.Post(WM_QUIT);
    else
        fetches_.Abort(index);
}

void C360Search::OnFinished(int index)
{
    if (fetches_.Contains(index))
        controller_.Post(WM_360_FETCH_DONE, static_cast<WPARAM>(index));
}

void C360Search::OnGetUrlFinished() { controller_.Post(WM_360_URLLIST_READY); }

void C360Search::OnTimer(int id)
{
    if (id == IDT_FETCH_WATCHDOG)
        controller_.Post(WM_FETCH_WATCHDOG);
}

void C360Search::RunController()
{
    listFetcher_ = Create360GetURL();
    if (listFetcher_) {
        listFetcher_->SetEventSink(this);
        listFetcher_->SetKeyword(keyword_.c_str());
        if (listFetcher_->Start()) {
            RunMessageLoop([this](const platform::ThreadMessage& msg) {
                switch (msg.message) {
                case WM_FETCH_WATCHDOG:
                    fetches_.ProdStaleFetches();
                    return true;
                case WM_360_FETCH_DONE:
                    return OnFetchDone(static_cast<int>(msg.wParam));
                case WM_360_URLLIST_READY:
                    return OnUrlListReady();
                default:
                    return true;
                }
            });
        }
    }
    controller_.EndLoop();
    EndListFetcher();
    fetches_.EndAll();
}

// The list's thread is joined before the list is read and the fetcher freed.
bool C360Search::OnUrlListReady()
{
    if (listFetcher_)
        listFetcher_->Stop();
    urls_.clear();
    if (listFetcher_)
        listFetcher_->GetUrls(&urls_);
    EndListFetcher();
    if (urls_.empty())
        return false;
    fetches_.Reset(urls_.size());
    if (!stopped_)
        fetches_.StartFirst(this);
    return true;
}

void C360Search::EndListFetcher()
{
    if (listFetcher_) {
        listFetcher_->Release();
        listFetcher_ = nullptr;
    }
}

bool C360Search::OnFetchDone(int index)
{
    if (!fetches_.Contains(index))
        return true;
    if (fetches_.EndFetch(index)) // the number written is one more than the failures counted
        TraceGivenUpPage(urls_[static_cast<size_t>(index)], "360", fetches_[index].failures + 1);
    return (!stopped_ && fetches_.StartNext(this)) || !fetches_.AllDone();
}

void C360Search::Fetch(int index)
{
    CPageFetchPool::Record& record = fetches_[index];
    CMyString page;
    if (!FetchPage(*record.http, urls_[static_cast<size_t>(index)].c_str(), page))
        return;
    record.found = matcher_->Matches(PageAsUtf8(page)) ? 1 : 0;
    record.done = 1;
}

} // namespace C360SEARCH_QV
