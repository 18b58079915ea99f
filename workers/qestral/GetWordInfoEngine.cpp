/*
 * Runs the keyword engine: Initialize resets the run and the slots, the add calls fill the store
 * and the lists, and Start launches the controller thread, which hands keyword ids from
 * pendingIds_ to the worker slots. Each slot's runner thread runs one CKeywordJob with that
 * attempt's tools. OnFinished only posts the slot's index, so the controller joins the thread,
 * frees the tools, and then retries, reports or gives up the keyword. The watchdog timer's message
 * prods stale slots and watches how long nothing has answered, while stopFlag_ is shared by every
 * thread.
 */
#include "GetWordInfoEngine.h"

#include "AnsiText.h"
#include "KeywordJob.h"
#include "LocalTime.h"
#include "RuntimeTiming.h"
#include "TickCount.h"

#include <algorithm>
#include <cstdio>

using MYSTRING_QV::CMyString;

namespace GETWORDINFO_QV {
namespace {

// Attempts per keyword, the first included: failures one and two start new attempts with retries
// at 1 and 2, and the third gives the keyword up.
constexpr int kAttempts = 3;

CMyString Trimmed(const char* text)
{
    CMyString trimmed(text);
    trimmed.Trim();
    return trimmed;
}

} // namespace

// A run not stopped before is stopped here, so that no thread outlives
// the engine.
void CGetWordInfo::Release()
{
    if (controller_.IsRunning())
        Stop();
    delete this;
}

void CGetWordInfo::Enable360Search(bool enable) { use360_ = enable; }

void CGetWordInfo::SetEventSink(IGetWordEvents* events, int context) { events_.Set(events, context); }

bool CGetWordInfo::Initialize(int threads)
{
    stopFlag_ = 0;
    stoppedByCaller_ = false;
    givenUpInRow_ = 0;
    silenceTold_ = false;
    unreachable_.clear();
    fingerprints_.clear();
    domains_.clear();
    pendingIds_.clear();
    doneCount_ = 0;
    totalCount_ = 0;
    // Example: 0 threads gives one slot, and 50 gives 20.
    workerCount_ = std::clamp(threads, 1, kMaxWorkers);
    controller_.Release();
    // All kMaxWorkers slots are joined and reset, not only the first workerCount_, since the
    // previous run may have used more.
    for (WorkerSlot& slot : slots_) {
        slot.runner.JoinAndRelease();
        EndAttempt(slot);
        slot.done = 0;
        slot.retries = 0;
        slot.keywordId = 0;
        slot.failure.clear();
        slot.prodded = false;
    }
    // The reset above happens either way; only the store's recreation decides the result.
    return store_.Recreate();
}

void CGetWordInfo::AddKeyword(int id, const char* name) { store_.AddKeyword(id, Trimmed(name)); }

void CGetWordInfo::AddFingerprint(const char* text)
{
    // A null text is ignored, and a fingerprint that is blank after trimming is not kept.
    if (!text)
        return;
    CMyString fingerprint = Trimmed(text);
    if (!fingerprint.empty())
        fingerprints_.push_back(std::move(fingerprint));
}

void CGetWordInfo::SetDomains(const char* lines)
{
    if (!lines)
        return;
    // Each call replaces the list, while a null text keeps the previous one; "a.com\n\nb.com"
    // gives two domains, with the empty line dropped.
    domains_.clear();
    for (CMyString domain : CMyString(lines).Split('\n')) {
        domain.Trim();
        if (!domain.empty())
            domains_.push_back(std::move(domain));
    }
}

bool CGetWordInfo::Start()
{
    controller_.Start(this, this);
    return true;
}

void CGetWordInfo::Stop()
{
    // stoppedByCaller_ makes RunController end without AllDone or Unreachable; stopFlag_ is what
    // the jobs see, and it mutes the controller's keyword reports.
    stoppedByCaller_ = true;
    stopFlag_ = 1;
    // Errors of the stop or the join are swallowed, so Release still goes on to delete.
    try {
        controller_.RequestStop();
        controller_.Join();
    } catch (...) {
    }
}

bool CGetWordInfo::GetText(int id, CWordInfoStore::Column column, IString* out)
{
    CMyString text;
    if (!out || !store_.GetColumn(id, column, text))
        return false;
    out->Assign(text.c_str());
    return true;
}

bool CGetWordInfo::GetInfoTrace(int id, IString* out) { return GetText(id, CWordInfoStore::Column::InfoTrace, out); }

bool CGetWordInfo::GetInfoTrace360(int id, IString* out)
{
    return GetText(id, CWordInfoStore::Column::InfoTrace360, out);
}

bool CGetWordInfo::GetNaturalRank(int id, IString* out)
{
    return GetText(id, CWordInfoStore::Column::NaturalRank, out);
}

bool CGetWordInfo::GetContestRank(int id, IString* out)
{
    return GetText(id, CWordInfoStore::Column::ContestRank, out);
}

bool CGetWordInfo::GetSearchTime(int id, IString* out) { return GetText(id, CWordInfoStore::Column::SearchTime, out); }

IEnumPtr* CGetWordInfo::GetUrls(int id) { return store_.Urls(id); }

// URLTIME is read as year-month-day with or without leading zeros; a date
// such as 0000-00-00 never is today.
bool CGetWordInfo::GetTodayFingerprintUrls(int id, IString* out)
{
    if (!out)
        return false;
    // Cleared first, so a false result for no matching entry leaves it empty.
    out->Clear();
    const platform::LocalTime today = platform::LocalTimeNow();
    CMyString urls;
    for (const auto& [urlTime, rawUrl] : store_.FingerprintUrls(id)) {
        int year = 0, month = 0, day = 0;
        std::sscanf(urlTime.c_str(), "%d-%d-%d", &year, &month, &day);
        if (year != today.year || month != today.month || day != today.day)
            continue;
        if (!urls.empty())
            urls += "\n";
        urls += rawUrl;
    }
    if (urls.empty())
        return false;
    out->Assign(urls.c_str());
    return true;
}

void CGetWordInfo::OnFetchUrl(int, const char* text) { events_.Message(AnsiText("正在抓取网址    ") + text); }

int CGetWordInfo::Run(int index, int, int)
{
    // -1 is the controller's thread; any other index runs that slot's job, and an index outside
    // the slots does nothing.
    if (index == -1)
        RunController();
    else if (IsSlot(index))
        RunJob(index);
    return 0;
}

// On the controller thread: the watchdog's prod, or the end of the loop.
void CGetWordInfo::Stop(int index)
{
    if (index == -1) {
        controller_.Post(WM_QUIT);
        return;
    }
    if (!IsSlot(index))
        return;
    WorkerSlot& slot = slots_[static_cast<size_t>(index)];
    if (slot.check360)
        slot.check360->Stop();
    if (slot.finder)
        slot.finder->Stop();
    if (slot.searcher)
        slot.searcher->Stop();
    if (slot.resolver)
        slot.resolver->Abort();
}

void CGetWordInfo::OnFinished(int index)
{
    // Only posts the index, so joining the thread and touching the slot happen on the controller's
    // thread.
    if (IsSlot(index))
        controller_.Post(WM_WORDINFO_WORKER_DONE, static_cast<WPARAM>(index));
}

void CGetWordInfo::OnTimer(int id)
{
    if (id == IDT_WORDINFO_WATCHDOG)
        controller_.Post(WM_WORDINFO_WATCHDOG);
}

void CGetWordInfo::RunController()
{
    const std::vector<int> ids = store_.KeywordIds();
    pendingIds_.assign(ids.begin(), ids.end());
    // With no keywords the message loop never runs, so neither AllDone nor Unreachable follows.
    if (pendingIds_.empty()) {
        events_.Message(AnsiText("关键词ID列表为空"));
        controller_.EndLoop();
        return;
    }
    totalCount_ = static_cast<int>(pendingIds_.size());
    doneCount_ = 0;
    // With 3 keywords and 5 slots, only slots 0 to 2 get a first keyword.
    for (int i = 0; i < workerCount_ && !pendingIds_.empty(); ++i)
        TakeNextKeyword(i);
    // OnWorkerDone and OnWatchdog return false when the run is to end; other messages change
    // nothing.
    RunMessageLoop([this](const platform::ThreadMessage& msg) {
        if (msg.message == WM_WORDINFO_WORKER_DONE)
            return OnWorkerDone(static_cast<int>(msg.wParam));
        if (msg.message == WM_WORDINFO_WATCHDOG)
            return OnWatchdog();
        return true;
    });
    controller_.EndLoop();
    // Every runner is asked to stop before any is joined, so the remaining jobs wind down side by
    // side; their tools are freed only after the join.
    for (int i = 0; i < workerCount_; ++i)
        slots_[static_cast<size_t>(i)].runner.RequestStop();
    for (int i = 0; i < workerCount_; ++i) {
        WorkerSlot& slot = slots_[static_cast<size_t>(i)];
        slot.runner.JoinAndRelease();
        EndAttempt(slot);
    }
    // A caller's stop suppresses both final events; otherwise an unreachable reason wins over
    // AllDone.
    if (stoppedByCaller_)
        return;
    if (!unreachable_.empty())
        events_.Unreachable(unreachable_);
    else
        events_.AllDone();
}

void CGetWordInfo::TakeNextKeyword(int index)
{
    WorkerSlot& slot = slots_[static_cast<size_t>(index)];
    slot.done = 0;
    slot.retries = 0;
    slot.failure.clear();
    slot.keywordId = pendingIds_.front();
    pendingIds_.pop_front();
    StartAttempt(index);
}

// A slot whose thread cannot be had counts its attempt as failed at once.
void CGetWordInfo::StartAttempt(int index)
{
    WorkerSlot& slot = slots_[static_cast<size_t>(index)];
    slot.prodded = false;
    // Each attempt gets fresh tools, which EndAttempt frees again once the attempt's thread has
    // been joined.
    slot.check360.reset(C360SEARCH_QV::Create360Search());
    slot.searcher.reset(BAIDUSEARCH_QV::CreateBaiduSearch());
    slot.finder.reset(FIND_WORD_IN_PAGE_QV::CreateFindWordsInPage());
    slot.resolver.reset(CreateHttpComponent());
    // A failed launch is posted like a finished job, so OnWorkerDone counts it as a failed
    // attempt.
    if (!slot.runner.Start(this, index))
        controller_.Post(WM_WORDINFO_WORKER_DONE, static_cast<WPARAM>(index));
}

void CGetWordInfo::EndAttempt(WorkerSlot& slot)
{
    slot.check360.reset();
    slot.searcher.reset();
    slot.finder.reset();
    slot.resolver.reset();
}

bool CGetWordInfo::OnWorkerDone(int index)
{
    if (!IsSlot(index))
        return true;
    WorkerSlot& slot = slots_[static_cast<size_t>(index)];
    // The join comes before done, failure and timeOut are read, since the job wrote them.
    slot.runner.JoinAndRelease();
    EndAttempt(slot);
    if (!slot.done) {
        // The retry message numbers the failures from 1 and is left out once the run is stopping.
        if (++slot.retries < kAttempts) {
            StartAttempt(index);
            if (!stopFlag_) {
                CMyString text = AnsiText("第");
                text << slot.retries << AnsiText("次处理失败，重新处理");
                events_.KeywordMessage(store_.KeywordName(slot.keywordId), text);
            }
            return true;
        }
        // A keyword given up counts as done too, so doneCount_ can reach totalCount_ and end the
        // loop.
        ++doneCount_;
        if (!OnGivenUp(slot))
            return false;
    } else {
        ++doneCount_;
        givenUpInRow_ = 0;
        if (!stopFlag_) {
            events_.Done(slot.keywordId);
            events_.Progress(doneCount_, totalCount_);
        }
    }
    if (doneCount_ == totalCount_)
        return false;
    if (!pendingIds_.empty())
        TakeNextKeyword(index);
    return true;
}

// The slot stays not done: the keyword has no findings of this run. An
// attempt the watchdog had to stop got no answer in time, whatever it
// failed on then: the search engine it waited for answered too slowly, it
// was reached.
bool CGetWordInfo::OnGivenUp(const WorkerSlot& slot)
{
    CMyString reason = slot.prodded          ? slot.timeOut
                       : slot.failure.empty() ? AnsiText("处理失败")
                                              : slot.failure;
    if (!stopFlag_) {
        events_.Failed(slot.keywordId, reason);
        events_.Progress(doneCount_, totalCount_);
    }
    // Example with kUnreachableAfter at 10: the tenth keyword given up in a row ends the run,
    // unless it was the last keyword or the run is already stopping. Any keyword checked in
    // between resets the count in OnWorkerDone.
    if (++givenUpInRow_ < kUnreachableAfter || doneCount_ == totalCount_ || stopFlag_)
        return true;
    EndUnreachable(std::move(reason));
    return false;
}

// The keywords still running are stopped like the rest once the loop ends.
void CGetWordInfo::EndUnreachable(CMyString reason)
{
    unreachable_ = std::move(reason);
    stopFlag_ = 1;
}

bool CGetWordInfo::OnWatchdog()
{
    const DWORD now = platform::GetTickCount();
    for (WorkerSlot& slot : slots_) {
        // prodded stays set until the next attempt, so giving up after it reports the job's
        // time-out reason.
        if (!slot.done && slot.runner.ProdIfStale(now, ScaledMs(WORDINFO_STALE_MS)))
            slot.prodded = true;
    }
    return CheckSilence(now);
}

// Any answer of any server to any job of the run counts: the jobs report
// their answers through the controller's progress mark. A silence is told
// once, and again only after an answer has broken it.
bool CGetWordInfo::CheckSilence(DWORD now)
{
    const DWORD silent = controller_.SilentFor(now);
    // Taking ScaledMs as unscaled: 30 s of silence clears the told flag, 90 s sends one Notice,
    // and past 180 s the run ends as unreachable. Once the run is stopping, neither is sent.
    if (silent <= ScaledMs(kSilenceNoticeMs)) {
        silenceTold_ = false;
        return true;
    }
    if (stopFlag_)
        return true;
    if (silent > ScaledMs(kSilenceEndsRunMs)) {
        EndUnreachable(AnsiText("百度已 3 分钟没有应答"));
        return false;
    }
    if (!silenceTold_) {
        silenceTold_ = true;
        events_.Notice(AnsiText("百度已 60 秒没有应答，仍在重试……"));
    }
    return true;
}

void CGetWordInfo::RunJob(int index)
{
    WorkerSlot& slot = slots_[static_cast<size_t>(index)];
    const KeywordRun run{store_, events_, stopFlag_, use360_, fingerprints_, domains_, this};
    const KeywordTools tools{slot.searcher.get(), slot.finder.get(), slot.check360.get(), slot.resolver.get()};
    // The job reads the run's shared state and this slot's tools; on failure both reasons are kept
    // for OnGivenUp to choose between.
    CKeywordJob job(run, slot.keywordId, tools);
    if (job.Execute()) {
        slot.done = 1;
        return;
    }
    slot.failure = job.Failure();
    slot.timeOut = job.TimeOutReason();
}

} // namespace GETWORDINFO_QV
