/*
 * Runs the check's engine on one serial worker and the exports on a second, and turns the engine's
 * callbacks into window messages. StartRun and StopRun only post work; Feed, the result reads and
 * the failure reports run on the engine thread in the order posted. OnUrlDone batches finished ids
 * under a lock and queues one ReadFinished per batch. Close joins both workers before it releases
 * the engine.
 */
#include "InclusionCheckJobs.h"

#include "CodePage.h"
#include "Messages.h"
#include "SheetExport.h"

namespace {

enum Column { kId, kHaveUrl, kTitle, kUrlTime, kUrl, kWordName, kRank };

std::string Field(IEnumPtr& row, int column)
{
    const char* text = row.GetField(column);
    return text ? text : "";
}

// Engine texts are in the program's code page, and the export sheet wants UTF-8.
std::string Utf8(const std::string& ansi) { return codepage::WideToUtf8(codepage::AnsiToWide(ansi)); }

// A row not checked has no title, date or rank to report.
std::string Answer(const InclusionQueryRow& row, const std::string& text)
{
    return IsChecked(row) ? Utf8(text) : std::string();
}

} // namespace

InclusionCheckJobs::InclusionCheckJobs(const EngineFactory& makeEngine, HWND frame)
    : engine_(makeEngine ? makeEngine() : nullptr), frame_(frame)
{
    engineThread_.Start();
    exports_.Start();
}

InclusionCheckJobs::~InclusionCheckJobs()
{
    Close();
}

void InclusionCheckJobs::StartRun(int generation, Queries queries)
{
    // The queries are moved into the task, so the caller's vector is not read after StartRun
    // returns.
    engineThread_.Post([this, generation, queries = std::move(queries)] { Feed(generation, queries); });
}

// The engine's last run has ended (no event comes from it any more) before
// the new generation counts as the engine's.
void InclusionCheckJobs::Feed(int generation, const Queries& queries)
{
    if (!engine_)
        return;
    // Stop comes before the generation changes, so an OnUrlDone still arriving from the old run is
    // tagged with the old number, and ReadFinished drops it.
    engine_->Stop();
    runGeneration_ = generation;
    engine_->Initialize();
    engine_->SetEventSink(this);
    for (const auto& [id, url, keyword] : queries)
        engine_->AddUrl(id, url.c_str(), keyword.c_str());
    engine_->Start();
}

void InclusionCheckJobs::StopRun()
{
    engineThread_.Post([this] {
        if (engine_)
            engine_->Stop();
    });
}

void InclusionCheckJobs::OnUrlDone(int urlId)
{
    bool readQueued;
    {
        std::lock_guard guard(finishedLock_);
        // Only the event that makes the list non-empty queues a read; later events join the batch
        // that read will take. For example, ids 4, 7 and 9 finishing before the read runs give one
        // ReadFinished and one WM_URL_CHECKED with count 3.
        readQueued = !finished_.empty();
        finished_.emplace_back(urlId, runGeneration_);
    }
    if (!readQueued)
        engineThread_.Post([this] { ReadFinished(); });
}

// Both queued behind the reads of the URLs finished before them, so the
// window has their answers first.
void InclusionCheckJobs::OnSearchFailed(int urlId, int reason)
{
    // The generation is captured here on the controller thread, so the message carries the run
    // that failed even if a new run starts before the task runs.
    engineThread_.Post([this, urlId, reason, generation = runGeneration_.load()] {
        std::string url;
        if (IEnumPtr* row = engine_ ? engine_->GetResult(urlId) : nullptr) {
            // A URL is read only from a row that is not at its end; the row is released either
            // way.
            if (!row->IsEnd())
                url = Field(*row, kUrl);
            row->Release();
        }
        PostMessage(frame_, WM_URL_SEARCH_FAILED, WPARAM(reason), LPARAM(generation), MakePayload(std::move(url)));
    });
}

void InclusionCheckJobs::OnUnreachable(int reason)
{
    engineThread_.Post([frame = frame_, reason, generation = runGeneration_.load()] {
        PostMessage(frame, WM_URL_CHECK_UNREACHABLE, WPARAM(reason), LPARAM(generation));
    });
}

void InclusionCheckJobs::ReadFinished()
{
    std::vector<std::pair<int, int>> finished;
    {
        std::lock_guard guard(finishedLock_);
        // The swap takes the whole batch and empties the shared list, so the next OnUrlDone queues
        // a fresh read.
        finished.swap(finished_);
    }
    // Entries of an earlier run are skipped. A current URL without a result row still counts in
    // the message through withoutRow.
    const int generation = runGeneration_;
    UrlAnswers answers;
    for (const auto& [urlId, ofRun] : finished)
        if (ofRun == generation)
            ReadAnswer(urlId, answers);
    const size_t count = answers.rows.size() + size_t(answers.withoutRow);
    // When every entry was stale, the count is 0 and nothing is posted.
    if (count > 0)
        PostMessage(frame_, WM_URL_CHECKED, WPARAM(count), LPARAM(generation), MakePayload(std::move(answers)));
}

void InclusionCheckJobs::ReadAnswer(int urlId, UrlAnswers& answers)
{
    IEnumPtr* row = engine_ ? engine_->GetResult(urlId) : nullptr;
    // The result is rewound before it is tested, so an empty result counts as withoutRow and does
    // not become a row of empty fields.
    if (row)
        row->MoveFirst();
    if (!row || row->IsEnd())
        ++answers.withoutRow;
    else
        answers.rows.push_back({urlId, Field(*row, kHaveUrl), Field(*row, kTitle), Field(*row, kUrlTime),
                                Field(*row, kWordName), Field(*row, kRank)});
    if (row)
        row->Release();
}

void InclusionCheckJobs::Export(std::string path, std::vector<InclusionQueryRow> rows)
{
    exports_.Post([frame = frame_, path = std::move(path), rows = std::move(rows)] {
        // The sheet is built on the export worker from the moved copy of the rows, not on the UI
        // thread.
        WriteExport(frame, path, InclusionExportSheet(rows));
    });
}

// The engine thread ends first, so nothing starts the engine behind the
// stop; then the engine, so no event comes any more.
void InclusionCheckJobs::Close()
{
    std::call_once(closed_, [this] {
        // kDropBacklog discards engine tasks still queued, so starts and reads posted before Close
        // never run; kFinishBacklog writes every export already asked for.
        engineThread_.Join(SerialWorker::kDropBacklog);
        exports_.Join(SerialWorker::kFinishBacklog);
        if (engine_) {
            engine_->Release();  // stops a run still going on
            engine_ = nullptr;
        }
    });
}

std::vector<std::vector<std::string>> InclusionExportSheet(const std::vector<InclusionQueryRow>& rows)
{
    std::vector<std::vector<std::string>> sheet;
    sheet.reserve(rows.size() + 1);
    // The header row. Data rows are numbered from 1 in the order given, so each number is the
    // display position.
    sheet.push_back({"编号", "网址标题", "收录", "快照", "网址", "关键词", "排名"});
    for (size_t i = 0; i < rows.size(); ++i) {
        const InclusionQueryRow& row = rows[i];
        // The inclusion words are wide text and go straight to UTF-8; the other texts go through
        // Utf8 from the code page.
        sheet.push_back({std::to_string(i + 1), Answer(row, row.title), codepage::WideToUtf8(InclusionWords(row)),
                         Answer(row, row.snapshotTime), Utf8(row.url), Utf8(row.keyword), Answer(row, row.rank)});
    }
    return sheet;
}
