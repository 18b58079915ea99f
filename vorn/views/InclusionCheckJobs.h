#pragma once

#include "Hasker.h"
#include "InclusionModel.h"
#include "MessageLayer.h"
#include "SerialWorker.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The background work of the inclusion check: its URL engine and the
// export. Every engine call runs on one engine thread, in the order asked;
// the UI thread never waits for the engine. The URLs the engine finishes
// are read there and posted to the window as WM_URL_CHECKED (wParam how
// many, lParam the run's generation, payload their UrlAnswers): all that
// finished while the last read ran come in one message, so a storm of
// answers costs the UI thread a few messages, not one per URL. A URL the
// search engine failed is posted as WM_URL_SEARCH_FAILED (wParam the
// engine's HaskerSearchFailure, lParam the generation, payload the URL), a
// run the engine ended as unreachable as WM_URL_CHECK_UNREACHABLE (wParam
// the reason, lParam the generation), each after the answers read before
// it. Runs are numbered by the window: an answer of an earlier run that is
// still queued after a new start is not read.
class InclusionCheckJobs final : public IHaskerEvents {
public:
    using EngineFactory = std::function<IHasker*()>;
    using Queries = std::vector<std::tuple<int, std::string, std::string>>;  // id, url, keyword

    // `frame` receives the answers; the engine is made at once.
    InclusionCheckJobs(const EngineFactory& makeEngine, HWND frame);
    // Close() unless it ran.
    ~InclusionCheckJobs();
    InclusionCheckJobs(const InclusionCheckJobs&) = delete;
    InclusionCheckJobs& operator=(const InclusionCheckJobs&) = delete;

    bool HasEngine() const { return engine_ != nullptr; }

    // Stops the run before, then checks the URLs (texts in the program's
    // code page).
    void StartRun(int generation, Queries queries);
    void StopRun();
    // Writes the rows as an .xlsx sheet at `path` (UTF-8); exports write one
    // after the other. Each posts WM_EXPORT_DONE to the frame (WriteExport).
    void Export(std::string path, std::vector<InclusionQueryRow> rows);

    // Stops the engine and lets it go, dropping answers not read yet; lets
    // the exports asked for finish. Blocks; safe to call twice.
    void Close();

    // IHaskerEvents, on the engine's controller thread: it only queues the
    // read.
    void OnUrlDone(int urlId) override;
    void OnSearchFailed(int urlId, int reason) override;
    void OnUnreachable(int reason) override;

private:
    void Feed(int generation, const Queries& queries);
    void ReadFinished();
    void ReadAnswer(int urlId, UrlAnswers& answers);

    IHasker* engine_;
    const HWND frame_;
    // Written on the engine thread while no engine thread runs.
    std::atomic<int> runGeneration_{0};
    std::once_flag closed_;

    // URLs finished and not read yet, with the generation of their run; a
    // read is queued whenever this turns non-empty.
    std::mutex finishedLock_;
    std::vector<std::pair<int, int>> finished_;

    SerialWorker engineThread_;  // every engine call
    SerialWorker exports_;
};

// The export sheet of rows in display order: the titles, then one row per
// URL, in UTF-8. The inclusion is in words; a row not checked reads "未检测"
// and has empty title, date and rank cells.
std::vector<std::vector<std::string>> InclusionExportSheet(const std::vector<InclusionQueryRow>& rows);
