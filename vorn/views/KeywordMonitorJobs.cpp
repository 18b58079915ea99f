#include "KeywordMonitorJobs.h"

#include "CodePage.h"
#include "LogLineQueue.h"
#include "LogRecord.h"
#include "Messages.h"
#include "MyString.h"
#include "MySql.h"
#include "SheetExport.h"

#include <algorithm>

using MYSTRING_QV::CMyString;

namespace {

constexpr int kEngineWorkers = 4;

// What a write of the monitor's keywords says of one that is no longer
// stored.
constexpr wchar_t kKeywordGone[] = L"关键词已不存在";

// While MySQL refuses results, new ones wait with the others this long
// before the next try, and the run's end tries again this often...
constexpr auto kRetrySpacing = std::chrono::seconds(2);
// ...for at most this long before its reload shows what is stored.
constexpr auto kLongestWaitBeforeReload = std::chrono::minutes(2);

// Runs `write` once: the data access runs it again itself where a lock
// failure allows, and a result MySQL did not take waits in the backlog. False,
// with the failure's text and code, when it failed.
template <class Write>
bool Written(Write write, std::string& error, int& errorCode)
{
    try {
        write();
        return true;
    } catch (const CMySQLError& e) {
        error = e.message;
        errorCode = e.code;
        return false;
    }
}

std::string Ansi(const std::wstring& text) { return codepage::WideToAnsi(text); }

} // namespace

KeywordMonitorJobs::KeywordMonitorJobs(const EngineFactory& makeEngine, HWND monitor, HWND mainWindow,
                                       LogLineQueue& log)
    : signIn_(CurrentSignIn()), engine_(makeEngine ? makeEngine() : nullptr), monitor_(monitor),
      mainWindow_(mainWindow), log_(log)
{
    if (engine_)
        engine_->SetEventSink(this, 0);
    for (SerialWorker* worker : {&engineControl_, &resultStore_, &levelStore_, &tasks_})
        worker->Start();
}

KeywordMonitorJobs::~KeywordMonitorJobs()
{
    Close();
}

void KeywordMonitorJobs::SetCategoryName(std::string name)
{
    unstored_.Pending().SetCategory(name);
    std::lock_guard guard(nameLock_);
    categoryName_ = std::move(name);
}

// The feed waits for the engine's last run to end before it resets it, and
// only then does the new generation count as the engine's.
void KeywordMonitorJobs::StartRun(Run run)
{
    engineControl_.Post([this, run = std::move(run)] { Feed(run); });
}

void KeywordMonitorJobs::Feed(const Run& run)
{
    if (!engine_)
        return;
    engine_->Stop();
    {
        std::unique_lock tables(engineTables_);
        runGeneration_ = run.generation;
        runNames_ = {run.keywords.begin(), run.keywords.end()};
        engine_->Initialize(kEngineWorkers);
    }
    std::vector<int> ids;
    ids.reserve(run.keywords.size());
    for (const auto& [id, name] : run.keywords) {
        engine_->AddKeyword(id, name.c_str());
        ids.push_back(id);
    }
    // Before the engine starts: its events count against this tally.
    QueueStore([this, generation = run.generation, ids = std::move(ids)]() mutable {
        tally_ = {generation, std::move(ids), {}, {}, {}, {}, {}, false};
    });
    for (const std::string& fingerprint : run.fingerprints)
        if (!fingerprint.empty())
            engine_->AddFingerprint(fingerprint.c_str());
    engine_->SetDomains(run.groupUrls.c_str());
    engine_->Enable360Search(run.use360);
    engine_->Start();
}

void KeywordMonitorJobs::StopRun()
{
    engineControl_.Post([this] { StopEngine(); });
}

void KeywordMonitorJobs::StopEngine()
{
    if (engine_)
        engine_->Stop();
    ReportStored(runGeneration_, RunOutcome::Ending::Stopped);
}

// Every result of the run was queued to the result store before this
// marker, so WM_RESULTS_STORED comes after it has stored everything.
void KeywordMonitorJobs::ReportStored(int generation, RunOutcome::Ending ending, std::string reason)
{
    QueueStore([this, generation, ending, reason = std::move(reason)] {
        StoreBeforeReload();
        RunOutcome outcome;
        if (!TakeOutcome(generation, ending, reason, outcome)) {
            PostMessage(monitor_, WM_RESULTS_STORED, WPARAM(generation));
            return;
        }
        std::string category;
        {
            std::lock_guard guard(nameLock_);
            category = categoryName_;
        }
        Log(RunEndLine(outcome) + Ansi(L"------") + category);
        PostMessage(monitor_, WM_RESULTS_STORED, WPARAM(generation), 0, MakePayload(std::move(outcome)));
    });
}

bool KeywordMonitorJobs::TakeOutcome(int generation, RunOutcome::Ending ending, const std::string& reason,
                                     RunOutcome& outcome)
{
    // Generation 0 is no run at all.
    if (generation == 0 || tally_.generation != generation || tally_.reported)
        return false;
    tally_.reported = true;
    outcome.ending = ending;
    for (int id : tally_.ids) {
        if (tally_.deleted.count(id))
            continue;
        if (tally_.refused.count(id))
            ++outcome.refused;
        else if (tally_.checked.count(id))
            ++outcome.checked;
        else
            (tally_.failed.count(id) ? outcome.failed : outcome.unreached).push_back(id);
    }
    outcome.reason = reason.empty() ? tally_.reason : reason;
    return true;
}

void KeywordMonitorJobs::QueueStore(std::function<void()> task)
{
    const SignInScope scope(signIn_);
    resultStore_.Post(std::move(task));
}

// Ranks alone are not stored: the attempt that found them may still fail.
void KeywordMonitorJobs::OnKeywordRanked(int /*keywordId*/, int /*context*/) {}

void KeywordMonitorJobs::OnKeywordDone(int keywordId, int /*context*/)
{
    const int generation = runGeneration_;
    unstored_.Pending().Queued();
    QueueStore([this, keywordId, generation] { StoreResult(keywordId, generation); });
}

void KeywordMonitorJobs::OnKeywordFailed(int keywordId, const char* reason, int /*context*/)
{
    const int generation = runGeneration_;
    QueueStore([this, generation, keywordId, reason = std::string(reason ? reason : "")]() mutable {
        CountFailure(generation, keywordId, std::move(reason));
    });
}

// In line with the stored results, so the list marks the keyword given up
// in the order the engine told it.
void KeywordMonitorJobs::CountFailure(int generation, int wordid, std::string reason)
{
    if (tally_.generation != generation)
        return;
    tally_.failed.insert(wordid);
    tally_.reason = std::move(reason);
    PostMessage(monitor_, WM_ROWS_UPDATED, WPARAM(generation), 0, MakePayload(KeywordGivenUp{wordid}));
}

void KeywordMonitorJobs::OnProgress(int /*doneCount*/, int /*totalCount*/, int /*context*/) {}

void KeywordMonitorJobs::OnAllDone(int /*context*/)
{
    ReportStored(runGeneration_, RunOutcome::Ending::Finished);
}

void KeywordMonitorJobs::OnUnreachable(const char* reason, int /*context*/)
{
    ReportStored(runGeneration_, RunOutcome::Ending::Unreachable, reason ? reason : "");
}

// The engine's lines belong to the monitor's sign-in: the next one's log
// pane does not show them.
bool KeywordMonitorJobs::EngineLinesShown() const { return signIn_ == kNoSignIn || IsSignInOpen(signIn_); }

void KeywordMonitorJobs::OnMessage(const char* text, int /*context*/)
{
    if (!EngineLinesShown())
        return;
    log_.Push(CMyString(text ? text : ""));
    PostMessage(mainWindow_, WM_LOG_TEXT_QUEUED, 0, LPARAM(monitor_));
}

void KeywordMonitorJobs::OnNotice(const char* text, int /*context*/)
{
    if (EngineLinesShown())
        Log(text ? text : "");
}

// The result as the engine has it now; false once a newer run has reset
// the engine's tables (the newer run brings its own result).
bool KeywordMonitorJobs::ReadResult(int wordid, int generation, UnstoredResult& result)
{
    std::shared_lock tables(engineTables_);
    if (generation != runGeneration_ || !engine_)
        return false;
    CMyString infotrace, infotrace360, naturalrank, contestrank, searchtime, todayurls;
    engine_->GetInfoTrace(wordid, &infotrace);
    engine_->GetInfoTrace360(wordid, &infotrace360);
    engine_->GetNaturalRank(wordid, &naturalrank);
    engine_->GetContestRank(wordid, &contestrank);
    engine_->GetSearchTime(wordid, &searchtime);
    engine_->GetTodayFingerprintUrls(wordid, &todayurls);
    result.wordid = wordid;
    result.generation = generation;
    const auto name = runNames_.find(wordid);
    result.name = name != runNames_.end() ? name->second : std::to_string(wordid);
    result.summary = {wordid, infotrace, infotrace360, naturalrank, contestrank, searchtime, todayurls};
    result.urls.reset(engine_->GetUrls(wordid));
    return true;
}

// A checked keyword's summary with its result URLs, in one store. While
// MySQL refuses, a result waits with the others and is tried with them, at
// most once per retry spacing.
void KeywordMonitorJobs::StoreResult(int wordid, int generation)
{
    UnstoredResult result;
    const bool read = ReadResult(wordid, generation, result);
    if (read)
        unstored_.Add(std::move(result));
    unstored_.Pending().Taken();  // out of the queue: in the backlog, or nothing to store
    if (!read)
        return;
    if (tally_.generation == generation)
        tally_.checked.insert(wordid);
    if (lastFailure_ && Clock::now() < *lastFailure_ + kRetrySpacing)
        return;
    StoreWaiting();
}

bool KeywordMonitorJobs::StoreOne(const UnstoredResult& result, std::string& error, int& errorCode)
{
    const KeywordSummary& summary = result.summary;
    const KeywordFindings findings{summary.infofingerprint, summary.infofingerprint360, summary.naturalrank,
                                   summary.promrank, summary.findtime};
    return Written([&] { resultConnection_.storeKeywordResult(result.wordid, findings, result.urls.get()); }, error,
                   errorCode);
}

// Stores the waiting results, oldest first. False, after a log line naming
// the keyword, the error and how many wait, when MySQL refuses one. Once the
// sign-in has ended no store may write them: they wait, each keyword once,
// for the close to name them lost in one line. The result of a keyword
// deleted meanwhile is dropped, named in the log, and so is one the server
// refused for a lock held past the data access's waits (a colleague's open
// work): storing it again would hold the results behind it as long again.
// A result refused for the account's rights is dropped the same way, and so
// is every later one of its run, untried: the account cannot write them.
bool KeywordMonitorJobs::StoreWaiting()
{
    if (signInEnded_)
        return false;
    const bool recovering = lastFailure_.has_value();
    size_t stored = 0;
    while (!unstored_.Empty()) {
        UnstoredResult& next = unstored_.Front();
        if (next.generation == refusedRun_) {
            DropFront(refusal_, &RunTally::refused);
            continue;
        }
        std::string error;
        int errorCode = 0;
        if (StoreOne(next, error, errorCode)) {
            PostMessage(monitor_, WM_ROWS_UPDATED, WPARAM(next.generation), 0, MakePayload(std::move(next.summary)));
            unstored_.PopFront();
            ++stored;
            continue;
        }
        if (errorCode == kRightsGoneError) {
            RefuseRun(next.generation, error);
            DropFront(error, &RunTally::refused);
            continue;
        }
        if (errorCode == kRecordGoneError || IsLockRefusal(errorCode)) {
            DropFront(error, &RunTally::deleted);
            continue;
        }
        lastFailure_ = Clock::now();
        if (errorCode == kSignInEndedError) {
            signInEnded_ = true;
            lastFailure_.reset();  // nothing waits for MySQL to recover
            return false;
        }
        Log(Ansi(L"保存关键词结果失败------") + next.name + Ansi(L"：") + error +
            Ansi(L"；等待保存的结果 " + std::to_wstring(unstored_.Size()) + L" 个"));
        return false;
    }
    lastFailure_.reset();
    if (recovering)
        Log(Ansi(L"数据库已恢复，等待的关键词结果已全部保存：" + std::to_wstring(stored) + L" 个"));
    return true;
}

void KeywordMonitorJobs::DropFront(const std::string& error, std::unordered_set<int> RunTally::*kind)
{
    const UnstoredResult& next = unstored_.Front();
    Log(Ansi(L"保存关键词结果失败------") + next.name + Ansi(L"：") + error);
    if (tally_.generation == next.generation)
        (tally_.*kind).insert(next.wordid);
    unstored_.PopFront();
}

void KeywordMonitorJobs::RefuseRun(int generation, const std::string& reason)
{
    refusedRun_ = generation;
    refusal_ = reason;
    engineControl_.Post([this, generation] {
        if (generation == runGeneration_)
            StopEngine();
    });
}

// The run's final reload shows what is stored: results still waiting are
// tried again until MySQL takes them, the monitor closes (its close tries
// them once more), or the longest wait has passed (they wait on for the
// next store then).
void KeywordMonitorJobs::StoreBeforeReload()
{
    const Clock::time_point giveUp = Clock::now() + kLongestWaitBeforeReload;
    while (!StoreWaiting() && !signInEnded_) {
        if (!WaitForRetry(std::min(Clock::now() + kRetrySpacing, giveUp)))
            return;
        if (Clock::now() >= giveUp) {
            Log(Ansi(L"关键词结果仍有 " + std::to_wstring(unstored_.Size()) + L" 个未能保存，下次保存时重试"));
            return;
        }
    }
}

// False when the monitor closes meanwhile.
bool KeywordMonitorJobs::WaitForRetry(Clock::time_point until)
{
    std::unique_lock guard(closeLock_);
    return !closeWake_.wait_until(guard, until, [this] { return closing_; });
}

void KeywordMonitorJobs::Log(const std::string& text)
{
    RecordLine(log_, mainWindow_, text);
}

void KeywordMonitorJobs::Load(int categoryid, int generation)
{
    tasks_.Post([this, categoryid, generation] {
        std::vector<KeywordRow> rows;
        try {
            taskConnection_.getKeywords(categoryid, rows);
        } catch (const CMySQLError& e) {
            PostMessage(monitor_, WM_KEYWORDS_RELOADED, 0, LPARAM(generation), MakePayload(e));
            return;
        }
        PostMessage(monitor_, WM_KEYWORDS_RELOADED, 1, LPARAM(generation), MakePayload(std::move(rows)));
    });
}

void KeywordMonitorJobs::SaveLevel(std::vector<int> wordids, int level)
{
    const std::string write = Ansi(L"修改 " + std::to_wstring(wordids.size()) + L" 个关键词的重要级别");
    levelStore_.Post([this, wordids = std::move(wordids), level, write] { StoreLevels(wordids, level, write); },
                     write);
}

void KeywordMonitorJobs::StoreLevels(const std::vector<int>& wordids, int level, const std::string& name)
{
    KeywordWrite write;
    for (int wordid : wordids) {
        bool changed = false;
        const bool answered =
            Written([&] { changed = levelConnection_.setKeywordType(wordid, level); }, write.error, write.errorCode);
        if (answered && !changed) {
            write.error = Ansi(kKeywordGone);
            write.errorCode = 0;
        }
        (answered && changed ? write.written : write.unwritten).push_back(wordid);
    }
    if (!write.written.empty() && write.unwritten.empty())
        RecordDoneIfEnding(log_, mainWindow_, name);
    if (!wordids.empty())
        PostMessage(monitor_, WM_LEVEL_SAVED, WPARAM(level), 0, MakePayload(std::move(write)));
}

// All or none: the keywords and their result URLs go in one transaction.
// Keywords someone else deleted meanwhile are told as not deleted.
void KeywordMonitorJobs::Delete(std::vector<int> wordids)
{
    const std::string name = Ansi(L"删除 " + std::to_wstring(wordids.size()) + L" 个关键词");
    tasks_.Post(
        [this, wordids = std::move(wordids), name] {
            KeywordWrite write;
            bool deleted = false;
            try {
                deleted = taskConnection_.deleteKeywords(wordids.data(), unsigned(wordids.size()), write.unwritten);
            } catch (const CMySQLError& e) {
                write.error = e.message;
                write.errorCode = e.code;
            }
            if (!deleted) {
                write.unwritten = wordids;
                PostMessage(monitor_, WM_KEYWORDS_DELETED, 0, 0, MakePayload(std::move(write)));
                return;
            }
            RecordDoneIfEnding(log_, mainWindow_, name);
            for (int wordid : wordids)
                if (std::find(write.unwritten.begin(), write.unwritten.end(), wordid) == write.unwritten.end())
                    write.written.push_back(wordid);
            QueueStore([this, deleted = write.written] { tally_.deleted.insert(deleted.begin(), deleted.end()); });
            if (!write.unwritten.empty())
                write.error = Ansi(kKeywordGone);
            PostMessage(monitor_, WM_KEYWORDS_DELETED, 0, 0, MakePayload(std::move(write)));
        },
        name);
}

void KeywordMonitorJobs::Export(std::string path, std::vector<std::vector<std::string>> rows)
{
    tasks_.Post([this, path = std::move(path), rows = std::move(rows)] { WriteExport(monitor_, path, rows); });
}

void KeywordMonitorJobs::Discard(std::vector<KeywordRow> rows)
{
    if (!rows.empty())
        tasks_.Post([rows = std::move(rows)] {});
}

// The feed ends first, so the engine is not started again behind the stop;
// then the engine, so no result comes any more; then every thread finishes
// what it had accepted. The results MySQL still refuses then are lost: the
// log says which.
void KeywordMonitorJobs::Close()
{
    std::call_once(closed_, [this] {
        {
            std::lock_guard guard(closeLock_);
            closing_ = true;
        }
        closeWake_.notify_all();
        engineControl_.Join(SerialWorker::kDropBacklog);
        if (engine_)
            engine_->Stop();
        // A run the close cuts short ends as a stop: its counts reach the log
        // while the window waits for these threads.
        ReportStored(runGeneration_, RunOutcome::Ending::Stopped);
        QueueStore([this] {
            if (StoreWaiting())
                return;
            const std::wstring when = signInEnded_ ? L"登录已结束，" : L"关闭窗口时 ";
            RecordLoss(log_, mainWindow_,
                       Ansi(when + std::to_wstring(unstored_.Size()) + L" 个关键词结果未能保存，已丢失------") +
                           unstored_.Names());
            unstored_.Clear();
        });
        for (SerialWorker* worker : {&resultStore_, &levelStore_, &tasks_})
            worker->Join(SerialWorker::kFinishBacklog);
        if (engine_) {
            engine_->Release();
            engine_ = nullptr;
        }
    });
}
