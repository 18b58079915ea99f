#pragma once

#include "DBConnection.h"
#include "GetWordInfo.h"
#include "KeywordModel.h"
#include "MessageLayer.h"
#include "ResultBacklog.h"
#include "RunOutcome.h"
#include "SerialWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class LogLineQueue;

// What a level change or a delete wrote: the keywords MySQL took, and those
// it did not, with its error (program code page).
struct KeywordWrite {
    std::vector<int> written;
    std::vector<int> unwritten;
    std::string error;
    int errorCode = 0;
};

// A keyword the running query gave up on (WM_ROWS_UPDATED's other payload).
struct KeywordGivenUp {
    int wordid = 0;
};

// The background work of one keyword monitor: its keyword engine and the
// threads that feed it, store what it finds in MySQL, load, re-level,
// delete and export keywords. Every task gets its inputs as values and
// posts its result to the monitor's handle (Messages.h); nothing here
// touches the monitor's rows.
//
// Runs are numbered by the monitor (the run generation). Results are stored
// and reported only while their run is the engine's current one, so a
// result of an earlier run that is still queued after a new start never
// blanks what is stored. A keyword is stored only once the engine has
// checked it whole: its summary and its result URLs, from that one attempt,
// in one transaction. A keyword the engine gave up on, or did not finish,
// keeps what was stored before. WM_RESULTS_STORED follows the last stored
// result of a run that ended or was stopped, so the reload that follows
// shows it; the first one of a run carries its RunOutcome, whose line the
// result store writes to the log itself, so that a run cut by the
// program's exit, whose monitor handles no message any more, is told too.
// A keyword deleted during the run counts as neither checked nor not.
//
// A result MySQL does not take is logged and kept, and stored again with
// the next result and before the run's final reload; what a close finds
// still unstored is logged as lost, in one line naming each keyword once.
// One MySQL refused (its keyword deleted, its row held by a colleague past
// the lock waits) is logged as not stored and not tried again. One refused
// because the signed-in account may no longer write it ends its run: every
// result of that run from then on is logged as not stored, untried, the
// engine is stopped, and the run's outcome counts them as refused.
// A close stops the engine and then finishes every store, level change,
// delete and export it had accepted.
//
// The monitor works for the sign-in it was opened under, whichever thread
// asks: its connections and tasks belong to that one. Once it has ended,
// no result is stored any more: they wait for the close to name them.
class KeywordMonitorJobs final : public IGetWordEvents {
public:
    using EngineFactory = std::function<IGetWordInfo*()>;

    // What a run is started with (texts in the program's code page).
    struct Run {
        int generation = 0;
        std::vector<std::pair<int, std::string>> keywords;  // id, name
        std::vector<std::string> fingerprints;
        std::string groupUrls;
        bool use360 = false;
    };

    KeywordMonitorJobs(const EngineFactory& makeEngine, HWND monitor, HWND mainWindow, LogLineQueue& log);
    // Close() unless it ran.
    ~KeywordMonitorJobs();
    KeywordMonitorJobs(const KeywordMonitorJobs&) = delete;
    KeywordMonitorJobs& operator=(const KeywordMonitorJobs&) = delete;

    bool HasEngine() const { return engine_ != nullptr; }
    // The name the run's end line gives (program code page); any thread.
    void SetCategoryName(std::string name);

    void StartRun(Run run);
    // The engine stops; once it has, the results it handed over are stored
    // and WM_RESULTS_STORED follows.
    void StopRun();
    // WM_KEYWORDS_RELOADED, lParam the generation: wParam 1 and the rows
    // as payload, or wParam 0 and MySQL's error (a CMySQLError).
    void Load(int categoryid, int generation);
    // WM_LEVEL_SAVED (wParam the level, payload a KeywordWrite).
    void SaveLevel(std::vector<int> wordids, int level);
    // WM_KEYWORDS_DELETED (payload a KeywordWrite).
    void Delete(std::vector<int> wordids);
    // WM_EXPORT_DONE (WriteExport).
    void Export(std::string path, std::vector<std::vector<std::string>> rows);
    // Rows the monitor no longer shows, freed on the task thread: giving
    // back the memory of 10,000 rows takes the UI thread too long.
    void Discard(std::vector<KeywordRow> rows);

    // Stops the engine, finishes the work accepted (a run not yet fed is
    // dropped), ends every thread and lets the engine go. Blocks until then,
    // so it runs on a closer thread; safe to call twice.
    void Close();

    // IGetWordEvents, on the engine's threads: they only queue work.
    void OnKeywordRanked(int keywordId, int context) override;
    void OnKeywordDone(int keywordId, int context) override;
    void OnProgress(int doneCount, int totalCount, int context) override;
    void OnAllDone(int context) override;
    void OnMessage(const char* text, int context) override;
    void OnKeywordFailed(int keywordId, const char* reason, int context) override;
    void OnUnreachable(const char* reason, int context) override;
    void OnNotice(const char* text, int context) override;

private:
    using Clock = std::chrono::steady_clock;

    // What the result store counts of the current run.
    struct RunTally {
        int generation = 0;
        std::vector<int> ids;  // the run's keywords
        std::unordered_set<int> checked;
        std::unordered_set<int> failed;
        std::unordered_set<int> deleted;
        std::unordered_set<int> refused;  // checked, but the account may not store them
        std::string reason;
        bool reported = false;
    };

    void Feed(const Run& run);
    void StoreResult(int wordid, int generation);
    bool ReadResult(int wordid, int generation, UnstoredResult& result);
    void CountFailure(int generation, int wordid, std::string reason);
    bool StoreWaiting();
    // Logs the oldest waiting result as not stored for `error`, counts it
    // among the run's `kind` and drops it.
    void DropFront(const std::string& error, std::unordered_set<int> RunTally::*kind);
    // The account may no longer store the run's results: the rest are not
    // tried, and the engine, whose findings cannot be stored, stops.
    void RefuseRun(int generation, const std::string& reason);
    // On the feed's thread.
    void StopEngine();
    bool StoreOne(const UnstoredResult& result, std::string& error, int& errorCode);
    void StoreBeforeReload();
    bool WaitForRetry(Clock::time_point until);
    void StoreLevels(const std::vector<int>& wordids, int level, const std::string& name);
    void ReportStored(int generation, RunOutcome::Ending ending, std::string reason = {});
    // The run's outcome, once: false when it was told already, or the
    // generation is not the tally's.
    bool TakeOutcome(int generation, RunOutcome::Ending ending, const std::string& reason, RunOutcome& outcome);
    // Queues a result store for the monitor's sign-in, from any thread.
    void QueueStore(std::function<void()> task);
    void Log(const std::string& text);
    bool EngineLinesShown() const;

    // Before the connections, which are made for it.
    const SignInId signIn_;
    IGetWordInfo* engine_;
    const HWND monitor_;
    const HWND mainWindow_;
    LogLineQueue& log_;

    // Held shared around the getters, exclusively while a new run resets
    // the engine's tables.
    std::shared_mutex engineTables_;
    std::atomic<int> runGeneration_{0};
    std::unordered_map<int, std::string> runNames_;  // the run's keywords by id
    std::once_flag closed_;
    std::mutex nameLock_;
    std::string categoryName_;

    // Set by Close; wakes a store waiting to try again.
    std::mutex closeLock_;
    std::condition_variable closeWake_;
    bool closing_ = false;

    // The result store's own: what MySQL has not taken yet (its pending
    // count any thread's), when it last refused, and whether the sign-in
    // has ended.
    ResultBacklog unstored_;
    std::optional<Clock::time_point> lastFailure_;
    bool signInEnded_ = false;  // MySQL said the sign-in has ended
    int refusedRun_ = 0;        // the run whose results the account may not store
    std::string refusal_;       // MySQL's reason for it
    RunTally tally_;

    // Each connection is used on its own thread only.
    CDBConnection resultConnection_{signIn_};
    CDBConnection levelConnection_{signIn_};
    CDBConnection taskConnection_{signIn_};

    SerialWorker engineControl_;  // feed and stop
    SerialWorker resultStore_;    // summaries and result URLs, in event order
    SerialWorker levelStore_;     // importance levels
    SerialWorker tasks_;          // load, delete, export
};
