#include "CHasker.h"

#include "FetchPage.h"
#include "PageText.h"
#include "PerlRegex.h"
#include "ResultPageCheck.h"
#include "SearchHosts.h"
#include "RuntimeTiming.h"
#include "TickCount.h"
#include "URLArray.h"

#include <algorithm>
#include <new>
#include <string>

using MYSTRING_QV::CMyString;
using BAIDUSEARCH_QV::BlockTag;
using BAIDUSEARCH_QV::CreateBaiduSearch;
using BAIDUSEARCH_QV::FindBlock;

namespace {

// Group 1 of the first match of `pattern` in `text`, HTML stripped.
CMyString StrippedText(const CPerlRegex& pattern, std::string_view text)
{
    const auto match = pattern.Search(text);
    CMyString stripped(match ? std::string(match->Group(text, 1)) : std::string());
    stripped.StripHtml();
    return stripped;
}

int FailureOf(BAIDUSEARCH_QV::QueryOutcome outcome)
{
    return outcome == BAIDUSEARCH_QV::QueryOutcome::NotResultPage ? kSearchNotResultPage : kSearchUnreachable;
}

CMyString Trimmed(const char* text)
{
    CMyString trimmed(text ? text : "");
    trimmed.Trim();
    return trimmed;
}

} // namespace

void CHasker::Release()
{
    StopRun();
    delete this;
}

void CHasker::SetEventSink(IHaskerEvents* sink) { sink_ = sink; }

void CHasker::Initialize()
{
    StopRun();
    ClearRun();
    CAutoLock guard(&lock_);
    table_ = CUrlTable::Create();
}

void CHasker::AddUrl(int id, const char* url, const char* keyword)
{
    CAutoLock guard(&lock_);
    if (table_)
        table_->Insert(id, Trimmed(url), Trimmed(keyword));
}

void CHasker::Start()
{
    if (!table_)
        return;
    StopRun();  // a second Start begins the run anew
    ClearRun();
    {
        CAutoLock guard(&lock_);
        const std::vector<int> ids = table_->Ids();
        pending_.assign(ids.begin(), ids.end());
    }
    if (!pending_.empty())
        controller_.Start(this, this);
}

void CHasker::Stop() { StopRun(); }

IEnumPtr* CHasker::GetResult(int id)
{
    CAutoLock guard(&lock_);
    if (!table_)
        return nullptr;
    const auto row = table_->Result(id);
    if (!row)
        return nullptr;
    auto* rows = new (std::nothrow) CURLArray(CUrlTable::kColumns);
    if (!rows)
        return nullptr;
    rows->AddRow(*row);
    rows->MoveFirst();
    return rows;
}

int CHasker::Run(int index, int, int)
{
    if (index == -1)
        RunController();
    else if (index >= 0 && index < kSlots)
        slots_[static_cast<std::size_t>(index)].done = RunJob(slots_[static_cast<std::size_t>(index)]);
    return 0;
}

void CHasker::Stop(int index)
{
    if (index == -1) {
        controller_.Post(WM_QUIT);
        return;
    }
    if (index < 0 || index >= kSlots)
        return;
    JobSlot& slot = slots_[static_cast<std::size_t>(index)];
    CAutoLock guard(&lock_);
    // Abort, not Close: it holds until the client is reset, so a stop that
    // comes between two fetches of the job is not lost.
    if (slot.http)
        slot.http->Abort();
    if (slot.reader)
        slot.reader->Stop();
}

void CHasker::OnFinished(int index)
{
    if (index >= 0 && index < kSlots)
        controller_.Post(WM_URLJOB_DONE, static_cast<WPARAM>(index));
}

void CHasker::OnTimer(int id)
{
    if (id == IDT_URLJOB_WATCHDOG)
        controller_.Post(WM_URLJOB_WATCHDOG);
}

void CHasker::StopRun()
{
    stop_ = true;
    controller_.RequestStop();
    controller_.Release();
}

void CHasker::ClearRun()
{
    stop_ = false;
    for (JobSlot& slot : slots_) {
        slot.id = 0;
        slot.done = false;
        slot.attempts = 0;
        slot.timedOut = false;
    }
    pending_.clear();
    finished_ = 0;
    total_ = 0;
    givenUpInRow_ = 0;
}

void CHasker::RunController()
{
    total_ = static_cast<int>(pending_.size());
    finished_ = 0;
    for (int i = 0; i < std::min(kRunningJobs, total_); ++i) {
        const JobSlot& slot = slots_[static_cast<std::size_t>(i)];
        if (!slot.done && !slot.runner.HasRunner())
            TakeNextUrl(i);
    }
    RunMessageLoop([this](const platform::ThreadMessage& msg) {
        if (msg.message == WM_URLJOB_WATCHDOG)
            OnWatchdog();
        return msg.message != WM_URLJOB_DONE || OnJobDone(static_cast<int>(msg.wParam));
    });
    controller_.EndLoop();
    StopJobs();
}

void CHasker::TakeNextUrl(int index)
{
    slots_[static_cast<std::size_t>(index)].id = pending_.front();
    pending_.pop_front();
    StartJob(index);
}

void CHasker::StartJob(int index)
{
    JobSlot& slot = slots_[static_cast<std::size_t>(index)];
    slot.failure = 0;
    {
        CAutoLock guard(&lock_);
        slot.http.reset(CreateHttpComponent());
        slot.reader.reset(CreateBaiduSearch());
    }
    // A job that cannot start counts as a failed attempt, so the run still
    // comes to its end.
    if (!slot.runner.Start(this, index))
        controller_.Post(WM_URLJOB_DONE, static_cast<WPARAM>(index));
}

bool CHasker::OnJobDone(int index)
{
    if (index < 0 || index >= kSlots)
        return true;
    JobSlot& slot = slots_[static_cast<std::size_t>(index)];
    slot.runner.JoinAndRelease();
    {
        CAutoLock guard(&lock_);
        slot.reader.reset();
        slot.http.reset();
    }
    // A job ended by a stop is neither retried nor followed by another.
    if (stop_)
        return false;
    // A job the watchdog stopped is not tried again: an engine that does
    // not answer would hold the URL for every attempt.
    if (!slot.done && !slot.timedOut && ++slot.attempts < kAttempts) {
        StartJob(index);
        return true;
    }
    ++finished_;
    bool goOn = true;
    if (slot.done) {
        givenUpInRow_ = 0;
        if (IHaskerEvents* sink = sink_)
            sink->OnUrlDone(slot.id);
    } else {
        goOn = OnGivenUp(slot);
    }
    slot.id = 0;
    slot.done = false;
    slot.attempts = 0;
    slot.timedOut = false;
    if (!goOn || finished_ == total_)
        return false;
    if (!pending_.empty())
        TakeNextUrl(index);
    return true;
}

// What the attempts wrote is dropped: the URL reads as not checked, never as
// not indexed. The jobs still running when the run ends for an unreachable
// Baidu are stopped, and their URLs not reported.
bool CHasker::OnGivenUp(const JobSlot& slot)
{
    const int failure = slot.timedOut ? kSearchSilent : slot.failure;
    {
        CAutoLock guard(&lock_);
        table_->ClearAnswer(slot.id);
    }
    IHaskerEvents* sink = sink_;
    if (sink) {
        if (failure != 0)
            sink->OnSearchFailed(slot.id, failure);
        sink->OnUrlDone(slot.id);
    }
    const bool unreachable = failure == kSearchSilent || ++givenUpInRow_ >= kUnreachableAfter;
    if (!unreachable || finished_ == total_)
        return true;
    stop_ = true;
    if (sink)
        sink->OnUnreachable(failure != 0 ? failure : kSearchUnreachable);
    return false;
}

// A job without an answer for its bound is asked to stop; its URL is then
// given up, and the run ended.
void CHasker::OnWatchdog()
{
    const DWORD now = platform::GetTickCount();
    for (JobSlot& slot : slots_) {
        if (slot.runner.IsRunning() && slot.runner.ProdIfStale(now, ScaledMs(URLJOB_STALE_MS)))
            slot.timedOut = true;
    }
}

void CHasker::StopJobs()
{
    for (JobSlot& slot : slots_)
        slot.runner.RequestStop();
    for (JobSlot& slot : slots_) {
        slot.runner.JoinAndRelease();
        CAutoLock guard(&lock_);
        slot.reader.reset();
        slot.http.reset();
    }
}

bool CHasker::RunJob(JobSlot& slot)
{
    if (!slot.http)
        return false;
    CMyString url;
    {
        CAutoLock guard(&lock_);
        url = table_->Url(slot.id);
    }
    const CMyString query = url.empty() ? CMyString() : BaiduQueryUrl(CMyString("inurl:") + url.c_str());
    CMyString page;
    const auto outcome = BAIDUSEARCH_QV::FetchResultPage(*slot.http, query.c_str(), 1, page);
    if (stop_)
        return false;
    if (outcome != BAIDUSEARCH_QV::QueryOutcome::ResultPage) {
        slot.failure = FailureOf(outcome);
        return false;
    }
    return CheckInclusion(slot, page) && SearchRank(slot);
}

bool CHasker::CheckInclusion(JobSlot& slot, const CMyString& page)
{
    static const CPerlRegex firstLinkText("<a[^<>]*?>(.*?)</a>", CPerlRegex::kSingleLine);
    static const CPerlRegex pageTitle("<title[^<>]*?>(.*?)</title>", CPerlRegex::kSingleLine);
    static const CPerlRegex date(R"(20\d{2}-\d{1,2}-\d{1,2})", CPerlRegex::kSingleLine);

    if (const auto block = FindBlock(BlockTag::Table, "\"1\"", page, 0)) {
        const std::string_view entry = std::string_view(page).substr(block->start, block->end - block->start);
        const auto when = date.SearchRightmost(entry);
        const CMyString title = StrippedText(firstLinkText, entry);
        const CMyString day(when ? std::string(when->Group(entry, 0)) : std::string());
        CAutoLock guard(&lock_);
        table_->SetIndexed(slot.id, title, day);
        return true;
    }

    // Not indexed: the title comes from the URL's own page.
    if (stop_)
        return false;
    CMyString url;
    {
        CAutoLock guard(&lock_);
        url = table_->Url(slot.id);
    }
    CMyString own;
    const bool fetched = FetchPage(*slot.http, url.c_str(), own);
    slot.http->Reset();
    if (stop_)  // a fetch cut short by the stop says nothing about the page
        return false;
    const CMyString title = fetched ? StrippedText(pageTitle, PageAsAnsi(own)) : CMyString();
    CAutoLock guard(&lock_);
    table_->SetNotIndexed(slot.id, title);
    return true;
}

bool CHasker::SearchRank(JobSlot& slot)
{
    CMyString url;
    CMyString keyword;
    {
        CAutoLock guard(&lock_);
        url = table_->Url(slot.id);
        keyword = table_->Keyword(slot.id);
    }
    keyword.Trim();
    CMyString rank("-1");
    for (int page = 1; page <= kRankPages && !keyword.empty(); ++page) {
        BAIDUSEARCH_QV::IBaiduSearch* reader = nullptr;
        {
            // A new reader per page, put in place under the lock, so that
            // Stop(i) always reaches the reader in use; a stop that came
            // before the swap is seen by the check after it.
            CAutoLock guard(&lock_);
            slot.reader.reset(CreateBaiduSearch());
            if (stop_)
                return false;
            reader = slot.reader.get();
        }
        if (!reader)
            continue;
        if (!reader->Search(keyword.c_str(), page)) {
            slot.failure = FailureOf(reader->LastOutcome());
            return false;
        }
        reader->Parse();
        if (const int place = reader->FindNaturalRank(url.c_str()); place > 0) {
            rank = std::to_string(place);
            break;
        }
    }
    if (stop_)  // RANK stays unwritten: the search did not run to its end
        return false;
    CAutoLock guard(&lock_);
    table_->SetRank(slot.id, rank);
    return true;
}
