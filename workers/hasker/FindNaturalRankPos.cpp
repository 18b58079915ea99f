#include "FindNaturalRankPos.h"

#include "FetchPage.h"
#include "RuntimeTiming.h"
#include "TickCount.h"

#include <algorithm>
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

void CFindNaturalRankPos::Release()
{
    Stop();
    Wait();
    watchdog_.Disarm();  // after this no OnTimer is running or to come
    {
        std::lock_guard lock(controlLock_);
        if (controller_)
            controller_->Release();
        controller_ = nullptr;
    }
    delete this;
}

void CFindNaturalRankPos::SetUrls(const std::vector<CMyString>& links)
{
    links_ = links;
    for (FetchSlot& slot : slots_) {
        slot.done = false;
        slot.matched = false;
        slot.attempts = 0;
    }
}

void CFindNaturalRankPos::Start(const char* url)
{
    {
        std::lock_guard lock(controlLock_);
        if (stopped_)
            return;
        target_ = Normalised(url ? url : "");
        if (!controller_)
            controller_ = CreateRunner();
        if (!controller_)
            return;
    }
    // Armed before the controller runs, so that the controller's end,
    // however early, finds the entry to remove; outside the lock, which a
    // tick in progress takes.
    watchdog_.Arm(this);
    bool started = false;
    {
        std::lock_guard lock(controlLock_);
        if (!stopped_) {
            controller_->Start(this, -1, 0, 0);
            started = true;
        }
    }
    if (!started)
        watchdog_.Disarm();
}

void CFindNaturalRankPos::Wait()
{
    // The pointer only changes in Release, on this same thread.
    if (controller_)
        controller_->Join(INFINITE);
}

int CFindNaturalRankPos::GetMatchIndex()
{
    for (int i = 0; i < UsedLinks(); ++i)
        if (slots_[static_cast<std::size_t>(i)].matched)
            return i + 1;
    return -1;
}

void CFindNaturalRankPos::Stop()
{
    std::lock_guard lock(controlLock_);
    stopped_ = true;
    if (controller_)
        controller_->RequestStop();
}

int CFindNaturalRankPos::Run(int index, int, int)
{
    if (index == -1)
        RunController();
    else if (index >= 0 && index < UsedLinks())
        Fetch(slots_[static_cast<std::size_t>(index)], links_[static_cast<std::size_t>(index)]);
    return 0;
}

void CFindNaturalRankPos::Stop(int index)
{
    if (index == -1) {
        controller_->PostMsg(WM_QUIT, 0, 0);
    } else if (index >= 0 && index < kMaxLinks) {
        if (auto& http = slots_[static_cast<std::size_t>(index)].http)
            http->Abort();
    }
}

void CFindNaturalRankPos::OnFinished(int index)
{
    if (index >= 0 && index < kMaxLinks)
        controller_->PostMsg(WM_PAGE_FETCH_DONE, static_cast<WPARAM>(index), 0);
}

void CFindNaturalRankPos::OnTimer(int)
{
    std::lock_guard lock(controlLock_);
    if (controller_)
        controller_->PostMsg(WM_RANKPOS_WATCHDOG, 0, 0);
}

int CFindNaturalRankPos::UsedLinks() const { return std::min(static_cast<int>(links_.size()), kMaxLinks); }

void CFindNaturalRankPos::RunController()
{
    if (StartFirstFetches()) {
        RunMessageLoop([this](const platform::ThreadMessage& msg) {
            switch (msg.message) {
            case WM_PAGE_FETCH_DONE: return OnFetchDone(static_cast<int>(msg.wParam));
            case WM_RANKPOS_WATCHDOG: OnWatchdog(); return true;
            default: return true;
            }
        });
    }
    watchdog_.Disarm();
    StopFetches();
}

bool CFindNaturalRankPos::StartFirstFetches()
{
    bool running = false;
    for (int i = 0; i < std::min(kParallelFetches, UsedLinks()); ++i) {
        FetchSlot& slot = slots_[static_cast<std::size_t>(i)];
        if (!slot.done && !slot.runner.HasRunner()) {
            slot.attempts = 0;
            StartFetch(i);
        }
        running = running || slot.runner.HasRunner();
    }
    return running;
}

void CFindNaturalRankPos::Fetch(FetchSlot& slot, const CMyString& link)
{
    const CMyString location = RedirectTarget(*slot.http, link.c_str());
    if (!location.empty() && Normalised(location.c_str()) == target_)
        slot.matched = true;
    slot.done = true;
}

bool CFindNaturalRankPos::StartFetch(int index)
{
    FetchSlot& slot = slots_[static_cast<std::size_t>(index)];
    slot.http.reset(CreateHttpComponent());
    if (slot.http && slot.runner.Start(this, index))
        return true;
    slot.http.reset();
    slot.done = true;  // a link that cannot be fetched does not match
    return false;
}

bool CFindNaturalRankPos::OnFetchDone(int index)
{
    if (index < 0 || index >= UsedLinks())
        return true;
    FetchSlot& slot = slots_[static_cast<std::size_t>(index)];
    slot.runner.JoinAndRelease();
    slot.http.reset();
    if (!slot.done) {  // the fetch did not run to its end
        if (++slot.attempts < kAttempts && StartFetch(index))
            return true;
        slot.done = true;
    }
    if (slot.matched && std::all_of(slots_.begin(), slots_.begin() + index, [](const FetchSlot& s) { return s.done.load(); }))
        return false;  // the lowest matching place is settled
    return StartNextOrGoOn();
}

bool CFindNaturalRankPos::StartNextOrGoOn()
{
    bool running = false;
    for (int i = 0; i < UsedLinks(); ++i) {
        FetchSlot& slot = slots_[static_cast<std::size_t>(i)];
        if (slot.done)
            continue;
        if (slot.runner.HasRunner()) {
            running = true;
            continue;
        }
        slot.attempts = 0;
        if (StartFetch(i))
            return true;
    }
    return running;
}

void CFindNaturalRankPos::OnWatchdog()
{
    const DWORD now = platform::GetTickCount();
    for (int i = 0; i < UsedLinks(); ++i) {
        FetchSlot& slot = slots_[static_cast<std::size_t>(i)];
        if (!slot.done)
            slot.runner.ProdIfStale(now, ScaledMs(RANKPOS_STALE_MS));
    }
}

void CFindNaturalRankPos::StopFetches()
{
    for (FetchSlot& slot : slots_)
        slot.runner.RequestStop();
    for (FetchSlot& slot : slots_) {
        slot.runner.JoinAndRelease();
        if (slot.http)
            slot.http->Abort();
        slot.http.reset();
    }
}

} // namespace BAIDUSEARCH_QV
