/*
 * Shows one domain's ranking rows in a checkbox list, matched to the latest request only.
 * AwaitRows empties the model and hands out a request number, and OnRowsLoaded accepts only an
 * answer whose lParam carries that number, then either replaces the rows or clears them and tells
 * the failure. SetRows, ClearRows and sorting each end in Refresh, which gives the list the
 * model's count so it repaints.
 */
#include "CompetitorAnalysisFrame.h"

#include "FailureNotice.h"
#include "Messages.h"
#include "SkinListCtrl.h"

CCompetitorAnalysisFrame* CCompetitorAnalysisFrame::Create(HWND mainFrame)
{
    auto* frame = new CCompetitorAnalysisFrame(mainFrame);
    // A frame whose list could not be made is deleted here, so callers get either a usable frame
    // or null.
    if (frame->list_)
        return frame;
    delete frame;
    return nullptr;
}

CCompetitorAnalysisFrame::CCompetitorAnalysisFrame(HWND mainFrame)
    : CResultListFrame(mainFrame, WM_COMPETITOR_FRAME_CLOSED, CSkinListCtrl::kCompetitorList)
{
    if (!list_)
        return;
    AddColumns();
    list_->ShowModel(model_);
    list_->ShowCheckBoxes();
}

void CCompetitorAnalysisFrame::AddColumns()
{
    static const char* const kTitles[CompetitorModel::kColumns] = {"",     "关键词", "排名类型",
                                                                    "排名", "分类",   "查询时间"};
    // Column 0 gets no title and a narrower width; the loop fills titles from index 1, so
    // kTitles[0] is never read.
    list_->InsertColumn(0, QString(), 60);
    for (int column = 1; column < CompetitorModel::kColumns; ++column)
        list_->InsertColumn(column, QString::fromUtf8(kTitles[column]), 150);
}

void CCompetitorAnalysisFrame::SetRows(std::vector<CompetitorRow> rows, bool natural)
{
    model_.SetRows(std::move(rows), natural);
    Refresh();
}

void CCompetitorAnalysisFrame::ClearRows()
{
    model_.Clear();
    Refresh();
}

int CCompetitorAnalysisFrame::AwaitRows()
{
    ClearRows();
    // Example: after requests 1 and 2 this returns 3, so an answer still arriving with lParam 2 is
    // then dropped by OnRowsLoaded.
    return ++awaitedRequest_;
}

void CCompetitorAnalysisFrame::Refresh()
{
    list_->SetItemCount(model_.Count());
}

void CCompetitorAnalysisFrame::OnSort(int code)
{
    model_.Sort(code);
    Refresh();
}

void CCompetitorAnalysisFrame::OnRowsLoaded(Message& message)
{
    if (int(message.lParam) != awaitedRequest_)
        return;
    if (auto* rows = message.Payload<std::vector<CompetitorRow>>()) {
        // wParam 1 marks natural rankings, which decides the text of column 4 for every row.
        SetRows(std::move(*rows), message.wParam == 1);
    } else if (const Failure* failure = message.Payload<Failure>()) {
        ClearRows();
        TellFailure(this, *failure);
    }
}

void CCompetitorAnalysisFrame::CopySelectedKeywords()
{
    list_->CopyLines(model_.NamesOf(list_->SelectedIds()));
}

LRESULT CCompetitorAnalysisFrame::WindowProc(Message& message)
{
    switch (message.id) {
    case WM_COMPETITOR_ROWS_LOADED: OnRowsLoaded(message); break;
    case WM_LIST_SORT: OnSort(int(message.wParam)); break;
    case WM_COMPETITOR_RESORT: OnSort(model_.SortCode()); break;
    case WM_LIST_SELECT_ALL: list_->SelectAllRows(); break;
    case WM_LIST_COPY: CopySelectedKeywords(); break;
    default: break;
    }
    return 0;
}
