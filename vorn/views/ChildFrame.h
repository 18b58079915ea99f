#pragma once

#include "KeywordModel.h"
#include "KeywordMonitorJobs.h"
#include "CoalescedRefresh.h"
#include "FrameCloser.h"
#include "ResultListFrame.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class LogLineQueue;

// The keyword monitor: one window per opened category. It shows the
// category's keywords (KeywordModel) in result list 335, runs them through
// its keyword engine and shows each result as it is stored
// (KeywordMonitorJobs). Its handlers only update the model and repaint:
// row updates are coalesced into one repaint per refresh interval, so a
// storm of results leaves the UI thread mostly idle.
class CChildFrame : public CResultListFrame {
public:
    using EngineFactory = KeywordMonitorJobs::EngineFactory;

    // Null, after telling the user, when the result list cannot be made.
    static CChildFrame* Create(HWND mainFrame, LogLineQueue& log, const EngineFactory& makeEngine);
    ~CChildFrame() override;

    // The main frame's calls (UI thread). Texts in the program's code page.
    void SetCategoryId(int categoryid) { categoryid_ = categoryid; }
    void SetCategoryName(const std::wstring& name);
    void SetRunning(bool running) { running_ = running; }
    bool IsRunning() const override { return running_; }
    void SetGroupUrls(const std::string& lines) { groupUrls_ = lines; }
    void SetFingerprintList(const std::vector<std::string>& fingerprints, bool use360);
    void StartQuery();
    void StopQuery();
    // Stops everything and closes the window once its threads have ended;
    // the UI thread does not wait for them. Safe to call again.
    void Shutdown() override;
    // Closed or shut down, and only waiting for its threads to end.
    bool IsShuttingDown() const { return closer_.IsShuttingDown(); }

    // Every keyword name followed by "\n", and the rows in load order.
    std::wstring GetKeywordText() const;
    std::vector<KeywordRow> GetKeywordList() const { return model_.Rows(); }
    // The category's keywords have arrived at least once.
    bool HasLoaded() const { return loaded_; }
    // A delete has not answered yet: the rows still hold what it removes.
    bool IsDeleting() const { return deletesPending_ > 0; }
    void ClearKeywords();

    void CopySelectedKeywords();
    void DeleteSelected();
    void ExportKeywords();

    int ResultCount() const override { return model_.Count(); }

    const KeywordModel& Model() const { return model_; }

protected:
    LRESULT WindowProc(Message& message) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CChildFrame(HWND mainFrame, LogLineQueue& log, const EngineFactory& makeEngine);
    bool PassesStartChecks();

    void Reload();
    void ShowRows();
    void OnSort(int code);
    void OnRowsUpdated(Message& message);
    void OnKeywordsReloaded(Message& message);
    void OnKeywordsDeleted(Message& message);
    void OnLevelSaved(Message& message);
    void OnResultsStored(Message& message);
    void TellOutcome(const RunOutcome& outcome);
    void TellInFront(std::wstring text);
    void ShowHeldNotice();
    void FitTimeColumn();
    void OnExportDone(Message& message);
    void SetLevel(int level);
    void ReportUnwritten(const KeywordWrite& write, const wchar_t* what);
    void Log(const std::string& text);

    LogLineQueue& log_;
    KeywordModel model_;
    CoalescedRefresh refresh_{[this] { ShowRows(); }};
    std::unique_ptr<KeywordMonitorJobs> jobs_;

    std::wstring title_;
    std::string groupUrls_;
    std::vector<std::string> fingerprints_;
    bool use360_ = false;
    int categoryid_ = -1;
    bool running_ = false;
    bool loaded_ = false;
    bool stopEnabled_ = true;
    int deletesPending_ = 0;
    int generation_ = 0;
    // A run's end box waiting for this monitor to come to the front.
    std::optional<std::wstring> heldNotice_;

    FrameCloser closer_;
};
