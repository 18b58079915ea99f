#include "ChildFrame.h"

#include "AppTitle.h"
#include "CellTips.h"
#include "CodePage.h"
#include "ExportDialog.h"
#include "FailureNotice.h"
#include "LogLineQueue.h"
#include "LogRecord.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MySql.h"
#include "SkinListCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>

namespace {

constexpr wchar_t kNotice[] = L"提示";
constexpr int kTimeColumn = 7;

} // namespace

CChildFrame* CChildFrame::Create(HWND mainFrame, LogLineQueue& log, const EngineFactory& makeEngine)
{
    auto* frame = new CChildFrame(mainFrame, log, makeEngine);
    if (frame->list_)
        return frame;
    delete frame;
    return nullptr;
}

CChildFrame::CChildFrame(HWND mainFrame, LogLineQueue& log, const EngineFactory& makeEngine)
    : CResultListFrame(mainFrame, WM_CATEGORY_FRAME_CLOSED, CSkinListCtrl::kKeywordList), log_(log),
      closer_(*this, [this] { jobs_->Close(); })
{
    if (!list_)
        return;
    list_->AppendColumns({{"", 60}, {"关键词", 150}, {"信息指纹(百度搜索)", 150}, {"信息指纹(360搜索)", 150},
                          {"自然排名", 120}, {"本周新上线媒体", 200}, {"推荐发送媒体", 200}, {"检测时间", 150},
                          {"关键词重要级别", 150}});
    list_->ShowModel(model_);
    list_->SetGreyRowSource([this](int row) { return row < model_.Count() && model_.ShowsEarlierResult(row); });
    list_->SetCellTipSource([this](int row, int column) {
        return row < model_.Count() ? BuildMediaTips(model_.At(row), column) : std::wstring();
    });
    jobs_ = std::make_unique<KeywordMonitorJobs>(makeEngine, Handle(), MainFrame(), log_);
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        if (heldNotice_)
            QTimer::singleShot(0, this, [this] { ShowHeldNotice(); });
    });
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::SetCategoryName(const std::wstring& name)
{
    title_ = name;
    jobs_->SetCategoryName(codepage::WideToAnsi(name));
    SetFrameTitle(QString::fromStdWString(name));
}

void CChildFrame::SetFingerprintList(const std::vector<std::string>& fingerprints, bool use360)
{
    fingerprints_ = fingerprints;
    use360_ = use360;
}

// ---- a query ----

bool CChildFrame::PassesStartChecks()
{
    const wchar_t* failure = groupUrls_.empty()      ? L"请配置集团网址"
                             : fingerprints_.empty() ? L"请配置信息指纹"
                             : model_.Count() == 0   ? L"请导入关键词！"
                             : !jobs_->HasEngine()   ? L"关键词查询失败！"
                                                     : nullptr;
    if (!failure)
        return true;
    // Before the box: the monitor may be gone once it is answered.
    running_ = false;
    ShowMessageBox(this, failure, kNotice);
    return false;
}

// Results of an earlier run that come in after this start are dropped: the
// generation tells them apart. Until its new result comes, a keyword shows
// its stored one, greyed.
void CChildFrame::StartQuery()
{
    if (!PassesStartChecks())
        return;
    model_.BeginRun();
    ++generation_;
    refresh_.Now();
    jobs_->StartRun({generation_, model_.Keywords(), fingerprints_, groupUrls_, use360_});
}

void CChildFrame::StopQuery()
{
    if (!stopEnabled_)
        return;
    stopEnabled_ = false;
    // Before the run's end line, which the stop brings.
    Log(codepage::WideToAnsi(L"停止任务------" + title_));
    jobs_->StopRun();
    running_ = false;
}

// The reload shows what is stored; the keywords the run did not check keep
// their last result, marked as such.
void CChildFrame::OnResultsStored(Message& message)
{
    if (int(message.wParam) != generation_)
        return;
    running_ = false;
    if (!IsShuttingDown())
        Reload();
    if (const RunOutcome* outcome = message.Payload<RunOutcome>())
        TellOutcome(*outcome);
}

// The result store has logged the run's end line. Results the account may
// no longer store are told before an engine that could not be reached: the
// user has to sign in again first.
void CChildFrame::TellOutcome(const RunOutcome& outcome)
{
    model_.EndRun(outcome.failed, outcome.unreached);
    refresh_.Now();
    FitTimeColumn();
    if (IsShuttingDown())
        return;
    if (outcome.refused > 0)
        TellFailure(this, {L"分类“" + title_ + L"”的关键词结果", {}, kRightsGoneError});
    else if (outcome.ending == RunOutcome::Ending::Unreachable)
        TellInFront(UnreachableNotice(outcome, title_));
}

// A box of this monitor's own belongs over it: while another window is in
// front, it waits until the user brings this one forward.
void CChildFrame::TellInFront(std::wstring text)
{
    const QMdiArea* area = mdiArea();
    if (area && area->currentSubWindow() != this) {
        heldNotice_ = std::move(text);
        return;
    }
    ShowMessageBox(this, text, kAppTitle);
}

void CChildFrame::ShowHeldNotice()
{
    if (!heldNotice_ || IsShuttingDown())
        return;
    // The box last: the monitor may be gone once it is answered.
    ShowMessageBox(this, *std::exchange(heldNotice_, std::nullopt), kAppTitle);
}

// The time a marked keyword keeps is read whole: the column widens to the
// longest such text.
void CChildFrame::FitTimeColumn()
{
    std::string widest;
    for (int at = 0; at < model_.Count(); ++at) {
        if (!model_.ShowsEarlierResult(at))
            continue;
        std::string text = model_.CellText(at, kTimeColumn);
        if (text.size() > widest.size())
            widest = std::move(text);
    }
    list_->WidenColumnFor(kTimeColumn, CSkinListCtrl::FromAnsi(widest));
}

void CChildFrame::Reload()
{
    jobs_->Load(categoryid_, generation_);
}

// ---- rows and repaints ----

// The rows in the remembered order, repainted.
void CChildFrame::ShowRows()
{
    model_.Resort();
    list_->SetItemCount(model_.Count());
}

void CChildFrame::OnSort(int code)
{
    model_.Sort(code);
    refresh_.Now();
}

void CChildFrame::OnRowsUpdated(Message& message)
{
    if (int(message.wParam) != generation_)
        return;
    if (const KeywordSummary* summary = message.Payload<KeywordSummary>()) {
        if (model_.ApplySummary(*summary))
            refresh_.Schedule();
    } else if (const KeywordGivenUp* givenUp = message.Payload<KeywordGivenUp>()) {
        model_.MarkGivenUp(givenUp->wordid);
        refresh_.Schedule();
        list_->WidenColumnFor(kTimeColumn, CSkinListCtrl::FromAnsi(model_.TimeTextOf(givenUp->wordid)));
    }
}

// A failed load keeps the rows shown and still ends the run: the log and a
// box say why they may be stale.
void CChildFrame::OnKeywordsReloaded(Message& message)
{
    if (int(message.lParam) != generation_)
        return;
    std::optional<Failure> failed;
    if (message.wParam == 1) {
        auto* rows = message.Payload<std::vector<KeywordRow>>();
        if (!rows)
            return;
        jobs_->Discard(model_.SetRows(std::move(*rows)));
        loaded_ = true;
        refresh_.Now();
    } else if (!IsShuttingDown()) {
        // A closing monitor's list is seen by nobody: its failed load is no news.
        const CMySQLError* error = message.Payload<CMySQLError>();
        failed = Failure{L"加载“" + title_ + L"”的关键词", error ? error->message : std::string(),
                         error ? error->code : 0};
        Log(codepage::WideToAnsi(L"加载关键词失败------" + title_ + L"：") + failed->reason);
    }
    stopEnabled_ = true;
    PostMessage(MainFrame(), WM_KEYWORDS_LOADED, WPARAM(model_.Count()), LPARAM(Handle()));
    // The box last: the monitor may be gone once it is answered.
    if (failed)
        TellFailure(this, *failed);
}

void CChildFrame::Log(const std::string& text)
{
    RecordLine(log_, MainFrame(), text);
}

// A level change or delete MySQL did not take is logged and told; the rows
// keep what MySQL holds, reloaded when no run is about to do it.
void CChildFrame::ReportUnwritten(const KeywordWrite& write, const wchar_t* what)
{
    if (write.unwritten.empty())
        return;
    std::string names;
    for (const std::string& name : model_.NamesOf(write.unwritten))
        names.append(names.empty() ? "" : codepage::WideToAnsi(L"、")).append(name);
    LogFailure(log_, MainFrame(), {what, names + codepage::WideToAnsi(L"：") + write.error});
    if (IsShuttingDown())
        return;
    QPointer<CChildFrame> self(this);
    TellFailure(this, {what, write.error, write.errorCode});
    if (self && !self->IsShuttingDown() && !self->running_)
        self->Reload();
}

void CChildFrame::ClearKeywords()
{
    model_.Clear();
    refresh_.Now();
}

std::wstring CChildFrame::GetKeywordText() const
{
    std::string text;
    for (const KeywordRow& row : model_.Rows())
        text.append(row.wordname).append("\n");
    return codepage::AnsiToWide(text);
}

// ---- the list's commands, by keyword id ----

void CChildFrame::CopySelectedKeywords()
{
    list_->CopyLines(model_.NamesOf(list_->SelectedIds()));
}

void CChildFrame::SetLevel(int level)
{
    std::vector<int> ids = list_->SelectedIds();
    if (!ids.empty())
        jobs_->SaveLevel(std::move(ids), level);
}

void CChildFrame::OnLevelSaved(Message& message)
{
    const auto* write = message.Payload<KeywordWrite>();
    if (!write)
        return;
    if (!write->written.empty()) {
        model_.SetLevel(write->written, int(message.wParam));
        refresh_.Now();
    }
    ReportUnwritten(*write, L"修改关键词重要级别");
}

void CChildFrame::DeleteSelected()
{
    std::vector<int> ids = list_->SelectedIds();
    if (ids.empty())
        return;
    ++deletesPending_;
    jobs_->Delete(std::move(ids));
}

void CChildFrame::OnKeywordsDeleted(Message& message)
{
    --deletesPending_;
    const auto* write = message.Payload<KeywordWrite>();
    if (!write)
        return;
    if (!write->written.empty()) {
        model_.Remove(write->written);
        refresh_.Now();
        PostMessage(MainFrame(), WM_CATEGORY_RECOUNT, 0, LPARAM(Handle()));
    }
    ReportUnwritten(*write, L"删除关键词");
}

// The sheet is written from a copy of the rows, on the monitor's task
// thread.
void CChildFrame::ExportKeywords()
{
    if (model_.Count() == 0) {
        ShowMessageBox(this, L"请导入关键词", kAppTitle);
        return;
    }
    const std::string chosen = ChooseExportPath(this, title_);
    if (chosen.empty())
        return;
    jobs_->Export(chosen, model_.ExportRows());
}

void CChildFrame::OnExportDone(Message& message)
{
    TellExportOutcome(this, message, L"导出关键词失败：");
}

// ---- closing ----

void CChildFrame::closeEvent(QCloseEvent* event)
{
    closer_.OnCloseEvent(event);
}

// The monitor is its category's no more from here on, while its threads may
// take a while to end: the ribbon's start and stop follow at once.
void CChildFrame::Shutdown()
{
    closer_.Shutdown();
    NotifySelectionChanged();
}

LRESULT CChildFrame::WindowProc(Message& message)
{
    switch (message.id) {
    case WM_FRAME_SHUTDOWN: Shutdown(); break;
    case WM_JOBS_ENDED: closer_.OnJobsEnded(); break;
    case WM_RELOAD_KEYWORDS:
        if (!running_)
            Reload();
        break;
    case WM_ROWS_UPDATED: OnRowsUpdated(message); break;
    case WM_KEYWORDS_RELOADED: OnKeywordsReloaded(message); break;
    case WM_KEYWORDS_DELETED: OnKeywordsDeleted(message); break;
    case WM_LEVEL_SAVED: OnLevelSaved(message); break;
    case WM_RESULTS_STORED: OnResultsStored(message); break;
    case WM_EXPORT_DONE: OnExportDone(message); break;
    case WM_LIST_SORT: OnSort(int(message.wParam)); break;
    case WM_LIST_SELECT_ALL: list_->SelectAllRows(); break;
    case WM_LIST_COPY: CopySelectedKeywords(); break;
    case WM_LIST_DELETE: DeleteSelected(); break;
    case WM_LIST_EXPORT: ExportKeywords(); break;
    case WM_LIST_SET_LEVEL_HIGH: SetLevel(2); break;
    case WM_LIST_SET_LEVEL_MID: SetLevel(1); break;
    case WM_LIST_SET_LEVEL_LOW: SetLevel(0); break;
    default: break;
    }
    return 0;
}
