#pragma once

#include "MessageLayer.h"
#include "ScoringRule.h"
#include "WorkerThread.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the scoring reads of a keyword (texts in the program's code page).
struct ScoredKeyword {
    int wordid = 0;
    int wordtype = 0;
    std::string wordname;
    std::string infofingerprint;
    std::string findtime;

    bool operator==(const ScoredKeyword&) const = default;
};
using ScoredKeywords = std::shared_ptr<const std::vector<ScoredKeyword>>;

// Rows of the tree-list for up to kBatch keywords, by class: the texts of
// columns 0-2 and each row's wordid.
struct KeywordRowBatch {
    std::array<std::vector<QStringList>, kRuleClassCount> rows;
    std::array<std::vector<int>, kRuleClassCount> wordids;
};

// Verdicts for up to kBatch keywords (wordid, qualified) and how far the
// scoring has come.
struct VerdictBatch {
    std::vector<std::pair<int, bool>> verdicts;
    int done = 0;
    int count = 0;
};

// The two threads of the scoring dialog. Each reads the keyword list it was
// given (shared, never changed) and posts to the dialog's handle:
//
//   WM_DLG_RESULT   load: wParam 0 + KeywordRowBatch per batch, then wParam 1
//   WM_DLG_RESULT4  score: VerdictBatch per batch
//   WM_DLG_RESULT2  score: wParam 1, lParam the score
// Keywords of no class get no row and no verdict, but count as done; a
// keyword without a check to judge (FingerprintChecked) gets its row, with
// "未检测" for its fingerprints, but no verdict and does not qualify. The
// load keeps at most kBacklog batches ahead of the window (RowsShown counts
// them off): a thread racing far ahead only slows the UI thread down. Stop
// ends both at their next batch and joins them.
class ScoreJobs {
public:
    static constexpr size_t kBatch = 500;
    static constexpr int kBacklog = 4;

    ScoreJobs() = default;
    ~ScoreJobs() { Stop(); }
    ScoreJobs(const ScoreJobs&) = delete;
    ScoreJobs& operator=(const ScoreJobs&) = delete;

    bool Load(HWND dialog, ScoredKeywords keywords);
    bool Score(HWND dialog, ScoredKeywords keywords, RuleValues rule);
    void Stop();
    // The window has shown a batch of rows.
    void RowsShown() { --backlog_; }

private:
    void LoadThread(HWND dialog, ScoredKeywords keywords);
    void ScoreThread(HWND dialog, ScoredKeywords keywords, RuleValues rule);

    // Waits while the window is kBacklog batches behind; false when stopped.
    bool WaitForWindow();

    std::atomic<bool> stopping_{false};
    std::atomic<int> backlog_{0};
    CWorkerThread loading_;
    CWorkerThread scoring_;
};
