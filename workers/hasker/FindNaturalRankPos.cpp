#include "FindNaturalRankPos.h"

#include "FetchPage.h"
#include "RuntimeTiming.h"
#include "WorkerPattern.h"

#include <algorithm>
#include <iterator>
#include <new>

using MYSTRING_QV::CMyString;

namespace BAIDUSEARCH_QV {
namespace {

// Scheme and closing slash are added before two addresses are compared, so
// "h/a" equals "http://h/a/"; the comparison is byte for byte otherwise.
CMyString Normalised(const char* address)
{
    CMyString text(address);
    text.Trim();
    if (!text.starts_with("http://"))
        text = CMyString("http://") + text.c_str();
    if (!text.EndsWithSlash())
        text += '/';
    return text;
}

} // namespace

IFindNaturalRankPos* CreateFindNaturalRankPos() { return new (std::nothrow) CFindNaturalRankPos; }

CFindNaturalRankPos::CFindNaturalRankPos() : fetches_(kParallelFetches, kAttempts, ScaledMs(RANKPOS_STALE_MS)) {}

void CFindNaturalRankPos::Release()
{
    Stop();
    Wait();
    delete this;
}

void CFindNaturalRankPos::SetUrls(const std::vector<CMyString>& links)
{
    links_.assign(links.begin(), links.begin() + std::min<std::ptrdiff_t>(std::ssize(links), kMaxLinks));
    fetches_.Reset(links_.size());
}

void CFindNaturalRankPos::Start(const char* url)
{
    std::lock_guard lock(startStopLock_);
    if (stopped_)
        return;
    target_ = Normalised(url ? url : "");
    controller_.Start(this, this);
}

void CFindNaturalRankPos::Wait() { controller_.Join(); }

int CFindNaturalRankPos::GetMatchIndex()
{
    for (int i = 0; i < fetches_.Count(); ++i)
        if (fetches_[i].found)
            return i + 1;
    return -1;
}

void CFindNaturalRankPos::Stop()
{
    std::lock_guard lock(startStopLock_);
    stopped_ = true;
    controller_.RequestStop();
}

int CFindNaturalRankPos::Run(int index, int, int)
{
    if (index == -1)
        RunController();
    else if (fetches_.Contains(index))
        Fetch(index);
    return 0;
}

void CFindNaturalRankPos::Stop(int index)
{
    if (index == -1)
        controller_.Post(WM_QUIT);
    else
        fetches_.Abort(index);
}

void CFindNaturalRankPos::OnFinished(int index)
{
    if (fetches_.Contains(index))
        controller_.Post(WM_PAGE_FETCH_DONE, static_cast<WPARAM>(index));
}

void CFindNaturalRankPos::OnTimer(int) { controller_.Post(WM_RANKPOS_WATCHDOG); }

void CFindNaturalRankPos::RunController()
{
    if (fetches_.StartFirst(this)) {
        RunMessageLoop([this](const platform::ThreadMessage& msg) {
            switch (msg.message) {
            case WM_PAGE_FETCH_DONE: return OnFetchDone(static_cast<int>(msg.wParam));
            case WM_RANKPOS_WATCHDOG: fetches_.ProdStaleFetches(); return true;
            default: return true;
            }
        });
    }
    controller_.EndLoop();
    fetches_.EndAll();
}

void CFindNaturalRankPos::Fetch(int index)
{
    CPageFetchPool::Record& record = fetches_[index];
    const CMyString location = RedirectTarget(*record.http, links_[static_cast<std::size_t>(index)].c_str());
    if (!location.empty() && Normalised(location.c_str()) == target_)
        record.found = 1;
    record.done = 1;
}

// A link whose fetch did not run to its end goes again before links further
// down; once a link leads to the target and every link before it is done,
// the lowest matching place is settled.
bool CFindNaturalRankPos::OnFetchDone(int index)
{
    if (!fetches_.Contains(index))
        return true;
    fetches_.EndFetch(index);
    bool settled = fetches_[index].found != 0;
    for (int i = 0; settled && i < index; ++i)
        settled = fetches_[i].done != 0;
    if (settled)
        return false;
    return fetches_.StartNext(this) || !fetches_.AllDone();
}

} // namespace BAIDUSEARCH_QV
