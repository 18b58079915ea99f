#include "KeywordMonitorJobs.h"

#include "ExcelWriter.h"
#include "LogLineQueue.h"
#include "Messages.h"
#include "MyString.h"
#include "MySql.h"

using MYSTRING_QV::CMyString;

namespace {

constexpr int kEngineWorkers = 4;
// A failed store is rolled back whole, so storing again doubles nothing.
constexpr int kStoreAttempts = 3;
// A level connection dropped while idle fails once; the second attempt
// connects again.
constexpr int kLevelAttempts = 2;

// Runs `store` up to `attempts` times until it gives an answer; a MySQL
// failure starts the next attempt. False when every attempt failed.
template <class Store>
bool WithAttempts(int attempts, Store store)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        try {
            store();
            return true;
        } catch (const CMySQLError&) {
        }
    }
    return false;
}

} // namespace

KeywordMonitorJobs::KeywordMonitorJobs(const EngineFactory& makeEngine, HWND monitor, HWND mainWindow,
                                       LogLineQueue& log)
    : engine_(makeEngine ? makeEngine() : nullptr), monitor_(monitor), mainWindow_(mainWindow), log_(log)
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
        engine_->Initialize(kEngineWorkers);
    }
    for (const auto& [id, name] : run.keywords)
        engine_->AddKeyword(id, name.c_str());
    for (const std::string& fingerprint : run.fingerprints)
        if (!fingerprint.empty())
            engine_->AddFingerprint(fingerprint.c_str());
    engine_->SetDomains(run.groupUrls.c_str());
    engine_->Enable360Search(run.use360);
    engine_->Start();
}

void KeywordMonitorJobs::StopRun()
{
    engineControl_.Post([this] {
        if (engine_)
            engine_->Stop();
        ReportStored(runGeneration_);
    });
}

// Every result of the run was queued to the result store before this
// marker, so WM_RESULTS_STORED comes after it has stored everything.
void KeywordMonitorJobs::ReportStored(int generation)
{
    resultStore_.Post([this, generation] { PostMessage(monitor_, WM_RESULTS_STORED, WPARAM(generation)); });
}

void KeywordMonitorJobs::OnKeywordRanked(int keywordId, int /*context*/)
{
    const int generation = runGeneration_;
    resultStore_.Post([this, keywordId, generation] { StoreResult(keywordId, generation, false); });
}

void KeywordMonitorJobs::OnKeywordDone(int keywordId, int /*context*/)
{
    const int generation = runGeneration_;
    resultStore_.Post([this, keywordId, generation] { StoreResult(keywordId, generation, true); });
}

void KeywordMonitorJobs::OnProgress(int /*doneCount*/, int /*totalCount*/, int /*context*/) {}

void KeywordMonitorJobs::OnAllDone(int /*context*/)
{
    ReportStored(runGeneration_);
}

void KeywordMonitorJobs::OnMessage(const char* text, int /*context*/)
{
    log_.Push(CMyString(text ? text : ""));
    PostMessage(mainWindow_, WM_LOG_TEXT_QUEUED, 0, LPARAM(monitor_));
}

IEnumPtr* KeywordMonitorJobs::ReadUrls(int wordid, int generation)
{
    std::shared_lock tables(engineTables_);
    if (generation != runGeneration_ || !engine_)
        return nullptr;
    return engine_->GetUrls(wordid);
}

bool KeywordMonitorJobs::ReadSummary(int wordid, int generation, KeywordSummary& summary)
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
    summary = {wordid, infotrace, infotrace360, naturalrank, contestrank, searchtime, todayurls};
    return true;
}

// A ranked keyword's summary; a done one's with its result URLs, in one
// store. A keyword whose pages carried no fingerprint shows "-" once done.
void KeywordMonitorJobs::StoreResult(int wordid, int generation, bool done)
{
    KeywordSummary summary;
    if (!ReadSummary(wordid, generation, summary))
        return;
    CInterfacePtr<IEnumPtr> rows(done ? ReadUrls(wordid, generation) : nullptr);
    if (done && summary.infofingerprint.empty())
        summary.infofingerprint = "-";
    const KeywordFindings findings{summary.infofingerprint, summary.infofingerprint360, summary.naturalrank,
                                   summary.promrank, summary.findtime};
    const bool stored = WithAttempts(kStoreAttempts, [&] {
        resultConnection_.storeKeywordResult(wordid, findings, rows ? &*rows : nullptr);
    });
    if (stored)
        PostMessage(monitor_, WM_ROWS_UPDATED, WPARAM(generation), 0, MakePayload(std::move(summary)));
}

void KeywordMonitorJobs::Load(int categoryid, int generation)
{
    tasks_.Post([this, categoryid, generation] {
        std::vector<KeywordRow> rows;
        try {
            taskConnection_.getKeywords(categoryid, rows);
        } catch (const CMySQLError&) {
            return;
        }
        PostMessage(monitor_, WM_KEYWORDS_RELOADED, 1, LPARAM(generation), MakePayload(std::move(rows)));
    });
}

void KeywordMonitorJobs::SaveLevel(std::vector<int> wordids, int level)
{
    levelStore_.Post([this, wordids = std::move(wordids), level] { StoreLevels(wordids, level); });
}

void KeywordMonitorJobs::StoreLevels(const std::vector<int>& wordids, int level)
{
    for (int wordid : wordids)
        WithAttempts(kLevelAttempts, [&] { levelConnection_.setKeywordType(wordid, level); });
    if (!wordids.empty())
        PostMessage(monitor_, WM_LEVEL_SAVED, WPARAM(level), 0, MakePayload(wordids));
}

void KeywordMonitorJobs::Delete(std::vector<int> wordids)
{
    tasks_.Post([this, wordids = std::move(wordids)] {
        try {
            taskConnection_.deleteKeywords(wordids.data(), unsigned(wordids.size()));
        } catch (const CMySQLError&) {
            return;
        }
        PostMessage(monitor_, WM_KEYWORDS_DELETED, 0, 0, MakePayload(wordids));
    });
}

void KeywordMonitorJobs::Export(std::string path, std::vector<std::vector<std::string>> rows)
{
    tasks_.Post([this, path = std::move(path), rows = std::move(rows)] {
        std::string error;
        const bool written = WriteTextSheet(path, rows, &error);
        PostMessage(monitor_, WM_EXPORT_DONE, written ? 1 : 0, 0, MakePayload(std::move(error)));
    });
}

void KeywordMonitorJobs::Discard(std::vector<KeywordRow> rows)
{
    if (!rows.empty())
        tasks_.Post([rows = std::move(rows)] {});
}

// The feed ends first, so the engine is not started again behind the stop;
// then the engine, so no event comes any more; then the stores, dropping
// what they have not begun.
void KeywordMonitorJobs::Close()
{
    std::call_once(closed_, [this] {
        engineControl_.Join(SerialWorker::kDropBacklog);
        if (engine_)
            engine_->Stop();
        for (SerialWorker* worker : {&resultStore_, &levelStore_, &tasks_})
            worker->Join(SerialWorker::kDropBacklog);
        if (engine_) {
            engine_->Release();
            engine_ = nullptr;
        }
    });
}
