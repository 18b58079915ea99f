#include "StoreUrlManagerFram.h"

#include "AppTitle.h"
#include "CellTips.h"
#include "CodePage.h"
#include "ExportDialog.h"
#include "InclusionSummary.h"
#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"
#include "SkinListCtrl.h"

#include <QItemSelectionModel>

namespace {

constexpr int kUrlColumn = 4;

// Why the search engine failed a URL or the check (a HaskerSearchFailure).
std::wstring SearchFailureWords(WPARAM reason)
{
    switch (reason) {
    case kSearchSilent: return L"百度长时间没有应答";
    case kSearchNotResultPage: return L"百度返回的不是结果页（可能需要安全验证）";
    default: return L"无法连接百度";
    }
}

} // namespace

CStoreUrlManagerFram* CStoreUrlManagerFram::Create(HWND mainFrame, const EngineFactory& makeEngine)
{
    auto* frame = new CStoreUrlManagerFram(mainFrame, makeEngine);
    if (frame->list_)
        return frame;
    delete frame;
    return nullptr;
}

CStoreUrlManagerFram::CStoreUrlManagerFram(HWND mainFrame, const EngineFactory& makeEngine)
    : CResultListFrame(mainFrame, WM_URLCHECK_FRAME_CLOSED, CSkinListCtrl::kInclusionList),
      closer_(*this, [this] { jobs_->Close(); })
{
    if (!list_)
        return;
    list_->AppendColumns({{"", 60}, {"网址标题", 300}, {"收录", 60}, {"快照", 150}, {"网址", 300},
                          {"关键词名称", 150}, {"排名", 120}});
    list_->ShowModel(model_);
    list_->SetCellTipSource([this](int row, int column) {
        return column == kUrlColumn && row < model_.Count() ? BuildInclusionTips(model_.At(row).url)
                                                            : std::wstring();
    });
    jobs_ = std::make_unique<InclusionCheckJobs>(makeEngine, Handle());
}

CStoreUrlManagerFram::~CStoreUrlManagerFram() = default;

void CStoreUrlManagerFram::SetTitle(const std::wstring& title)
{
    title_ = title;
    SetFrameTitle(QString::fromStdWString(title));
}

// Answers keep coming for the rows they were asked for: a new generation
// drops them, so they never land on a new row with the same id.
void CStoreUrlManagerFram::SetRows(const std::vector<InclusionQueryRow>& rows)
{
    if (busy_)
        EndRun();
    ++generation_;
    summary_.clear();
    model_.SetRows(rows);
    refresh_.Now();
}

void CStoreUrlManagerFram::RefreshRows()
{
    refresh_.Now();
}

// ---- a check ----

void CStoreUrlManagerFram::StartQuery()
{
    if (model_.Count() == 0) {
        ShowMessageBox(this, L"请导入收录网址", kAppTitle);
        return;
    }
    if (!jobs_->HasEngine()) {
        ShowMessageBox(this, L"关键词查询失败", L"提示");
        return;
    }
    busy_ = true;
    ++generation_;
    results_ = 0;
    summary_.clear();
    model_.ResetResults();
    refresh_.Now();
    jobs_->StartRun(generation_, model_.Queries());
}

// The rows say what was checked when the stop came: answers still on their
// way belong to the generation before and are dropped.
void CStoreUrlManagerFram::StopQuery()
{
    if (!jobs_->HasEngine())
        return;
    const bool running = busy_;
    EndRun();
    if (!running)
        return;
    ++generation_;
    Finish();
}

void CStoreUrlManagerFram::EndRun()
{
    jobs_->StopRun();
    busy_ = false;
}

// The URL's row stays not checked; its answer, counted when it comes,
// brings nothing.
void CStoreUrlManagerFram::OnSearchFailed(Message& message)
{
    const std::string* url = message.Payload<std::string>();
    if (!url || int(message.lParam) != generation_)
        return;
    WriteLogLine(__FILE__, __LINE__, L"收录检测：" + codepage::AnsiToWide(*url) + L" 未检测，" +
                                         SearchFailureWords(message.wParam));
}

// Told once: the stop drops what the run still sends.
void CStoreUrlManagerFram::OnUnreachable(Message& message)
{
    if (int(message.lParam) != generation_ || !busy_)
        return;
    const std::wstring stopped = L"收录检测已停止：" + SearchFailureWords(message.wParam);
    WriteLogLine(__FILE__, __LINE__, stopped);
    StopQuery();
    ShowMessageBox(this, stopped + L"。\n没有检测的网址显示为“未检测”。", kAppTitle);
}

// Every answer counts, also one that brought nothing: the check ends when
// each URL has answered once.
void CStoreUrlManagerFram::OnUrlChecked(Message& message)
{
    const UrlAnswers* answers = message.Payload<UrlAnswers>();
    if (!answers || int(message.lParam) != generation_)
        return;
    bool changed = false;
    for (const InclusionResult& result : answers->rows)
        changed |= model_.ApplyResult(result);
    results_ += int(answers->rows.size()) + answers->withoutRow;
    if (changed)
        refresh_.Schedule();
    if (busy_ && results_ >= model_.Count())
        Finish();
}

// The summary counts what the rows hold: an answer that brought nothing
// leaves its row not checked.
void CStoreUrlManagerFram::Finish()
{
    busy_ = false;
    refresh_.Now();
    summary_ = InclusionSummaryText(model_.Counts());
    PostMessage(MainFrame(), WM_SHOW_CAPTION_TEXT, 0, 0, MakePayload(summary_));
}

// ---- rows and repaints ----

// The rows in the remembered order, repainted.
void CStoreUrlManagerFram::ShowRows()
{
    model_.Resort();
    list_->SetItemCount(model_.Count());
}

void CStoreUrlManagerFram::OnSort(int code)
{
    model_.Sort(code);
    refresh_.Now();
}

// ---- the report ----

// Written from a copy of the rows, on the export thread.
void CStoreUrlManagerFram::ExportReport()
{
    if (model_.Count() == 0) {
        ShowMessageBox(this, L"请导入链接", kAppTitle);
        return;
    }
    const std::string chosen = ChooseExportPath(this, title_);
    if (chosen.empty())
        return;
    jobs_->Export(chosen, model_.DisplayRows());
}

void CStoreUrlManagerFram::OnExportDone(Message& message)
{
    TellExportOutcome(this, message, L"导出报表失败：");
}

// ---- closing ----

void CStoreUrlManagerFram::closeEvent(QCloseEvent* event)
{
    closer_.OnCloseEvent(event);
}

void CStoreUrlManagerFram::Shutdown()
{
    closer_.Shutdown();
}

LRESULT CStoreUrlManagerFram::WindowProc(Message& message)
{
    switch (message.id) {
    case WM_FRAME_SHUTDOWN: Shutdown(); break;
    case WM_JOBS_ENDED: closer_.OnJobsEnded(); break;
    case WM_URL_CHECKED: OnUrlChecked(message); break;
    case WM_URL_SEARCH_FAILED: OnSearchFailed(message); break;
    case WM_URL_CHECK_UNREACHABLE: OnUnreachable(message); break;
    case WM_LIST_SORT: OnSort(int(message.wParam)); break;
    case WM_EXPORT_DONE: OnExportDone(message); break;
    default: break;
    }
    return 0;
}
