#pragma once

#include "CoalescedRefresh.h"
#include "FrameCloser.h"
#include "InclusionCheckJobs.h"
#include "InclusionModel.h"
#include "ResultListFrame.h"

#include <memory>
#include <string>
#include <vector>

class CSkinListCtrl;

// The inclusion check, "收录": a list of URLs (result list 345), each
// optionally with a keyword, checked by the URL engine for whether Baidu
// has indexed it, its indexed title and date, and its natural rank for the
// keyword. Answers are applied as they come and shown once per refresh
// interval. When every URL has answered, or the check was stopped, the
// summary of the rows as they stand goes to the main frame as
// WM_SHOW_CAPTION_TEXT (payload: the text as a std::wstring, bold parts
// between U+0008 marks; CaptionBarHtml turns it into the bar's rich text).
// A URL the search engine failed stays "未检测" and the check goes on; the
// log file says why. A search engine the URL engine found unreachable (many
// URLs in a row failed, or it stopped answering) ends the check: the user
// is told once why (a box and the log file), and the rows not answered stay
// "未检测".
//
//   auto* frame = CStoreUrlManagerFram::Create(mainFrame, CreateHasker);
//   frame->SetTitle(L"收录");
//   frame->SetRows(rows);        // from the query sheet's BuildQueryRows
//   frame->RefreshRows();
//   frame->StartQuery();         // IsRunning() until the summary
//   frame->StopQuery();
//   frame->ExportReport();
class CStoreUrlManagerFram : public CResultListFrame {
public:
    using EngineFactory = InclusionCheckJobs::EngineFactory;

    // Null, after telling the user, when the result list cannot be made.
    static CStoreUrlManagerFram* Create(HWND mainFrame, const EngineFactory& makeEngine);
    ~CStoreUrlManagerFram() override;

    // The main frame's calls (UI thread).
    void SetTitle(const std::wstring& title);
    // Replaces the rows, none of them checked. A check still running for
    // the rows before is stopped and its answers are dropped.
    void SetRows(const std::vector<InclusionQueryRow>& rows);
    void RefreshRows();
    void StartQuery();
    // Ends a running check: the answers still on their way are dropped, and
    // the summary of the rows answered so far goes to the caption bar.
    void StopQuery();
    void ExportReport();
    void Shutdown() override;
    // A shutdown was asked for: the window is on its way out.
    bool IsShuttingDown() const { return closer_.IsShuttingDown(); }

    bool IsRunning() const override { return busy_; }
    bool HasResults() const { return results_ > 0; }
    // Answers received since the last start.
    int ResultCount() const override { return results_; }
    // The summary of the last finished or stopped check; empty before one,
    // and from the next start or new rows on, since the rows no longer hold
    // what it counted.
    const std::wstring& Summary() const { return summary_; }

    const InclusionModel& Model() const { return model_; }

protected:
    LRESULT WindowProc(Message& message) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CStoreUrlManagerFram(HWND mainFrame, const EngineFactory& makeEngine);

    void ShowRows();
    void OnSort(int code);
    void OnUrlChecked(Message& message);
    void OnSearchFailed(Message& message);
    void OnUnreachable(Message& message);
    void EndRun();
    void Finish();
    void OnExportDone(Message& message);

    InclusionModel model_;
    CoalescedRefresh refresh_{[this] { ShowRows(); }};
    std::unique_ptr<InclusionCheckJobs> jobs_;

    std::wstring title_;
    bool busy_ = false;
    int generation_ = 0;
    int results_ = 0;
    std::wstring summary_;

    FrameCloser closer_;
};
