#pragma once

#include "DBConnection.h"
#include "GetWordInfo.h"
#include "KeywordModel.h"
#include "MessageLayer.h"
#include "SerialWorker.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

class LogLineQueue;

// The background work of one keyword monitor: its keyword engine and the
// threads that feed it, store what it finds in MySQL, load, re-level,
// delete and export keywords. Every task gets its inputs as values and
// posts its result to the monitor's handle (Messages.h); nothing here
// touches the monitor's rows.
//
// Runs are numbered by the monitor (the run generation). Results are stored
// and reported only while their run is the engine's current one, so a
// result of an earlier run that is still queued after a new start never
// blanks what is stored. WM_RESULTS_STORED follows the last stored result
// of a run that ended or was stopped, so the reload that follows shows it.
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

    void StartRun(Run run);
    // The engine stops; once it has, the results it handed over are stored
    // and WM_RESULTS_STORED follows.
    void StopRun();
    // WM_KEYWORDS_RELOADED (wParam 1, lParam the generation, payload the
    // rows); nothing on a failure.
    void Load(int categoryid, int generation);
    // WM_LEVEL_SAVED (wParam the level, payload the ids).
    void SaveLevel(std::vector<int> wordids, int level);
    // WM_KEYWORDS_DELETED (payload the ids); nothing on a failure.
    void Delete(std::vector<int> wordids);
    // WM_EXPORT_DONE.
    void Export(std::string path, std::vector<std::vector<std::string>> rows);
    // Rows the monitor no longer shows, freed on the task thread: giving
    // back the memory of 10,000 rows takes the UI thread too long.
    void Discard(std::vector<KeywordRow> rows);

    // Stops the engine and every thread, dropping work not begun, and lets
    // the engine go. Blocks for the tasks in progress; safe to call twice.
    void Close();

    // IGetWordEvents, on the engine's threads: they only queue work.
    void OnKeywordRanked(int keywordId, int context) override;
    void OnKeywordDone(int keywordId, int context) override;
    void OnProgress(int doneCount, int totalCount, int context) override;
    void OnAllDone(int context) override;
    void OnMessage(const char* text, int context) override;

private:
    void Feed(const Run& run);
    void StoreResult(int wordid, int generation, bool done);
    bool ReadSummary(int wordid, int generation, KeywordSummary& summary);
    IEnumPtr* ReadUrls(int wordid, int generation);
    void StoreLevels(const std::vector<int>& wordids, int level);
    void ReportStored(int generation);

    IGetWordInfo* engine_;
    const HWND monitor_;
    const HWND mainWindow_;
    LogLineQueue& log_;

    // Held shared around the getters, exclusively while a new run resets
    // the engine's tables.
    std::shared_mutex engineTables_;
    std::atomic<int> runGeneration_{0};
    std::once_flag closed_;

    // Each connection is used on its own thread only.
    CDBConnection resultConnection_;
    CDBConnection levelConnection_;
    CDBConnection taskConnection_;

    SerialWorker engineControl_;  // feed and stop
    SerialWorker resultStore_;    // summaries and result URLs, in event order
    SerialWorker levelStore_;     // importance levels
    SerialWorker tasks_;          // load, delete, export
};
