#include "CompetitorAnalysisFrame.h"

#include "CodePage.h"
#include "Messages.h"
#include "SkinListCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>

namespace {

QString FromAnsi(const std::string& text) { return QString::fromStdWString(codepage::AnsiToWide(text)); }

} // namespace

CCompetitorAnalysisFrame* CCompetitorAnalysisFrame::Create(HWND mainFrame)
{
    auto* frame = new CCompetitorAnalysisFrame(mainFrame);
    if (frame->list_)
        return frame;
    delete frame;
    return nullptr;
}

CCompetitorAnalysisFrame::CCompetitorAnalysisFrame(HWND mainFrame)
    : CVornChildFrame(mainFrame, WM_COMPETITOR_FRAME_CLOSED),
      list_(CSkinListCtrl::Create(CSkinListCtrl::kCompetitorList, this))
{
    if (!list_)
        return;
    setWidget(list_);
    list_->notifyWindow = Handle();
    list_->parentWindow = Handle();
    list_->setShowGrid(true);
    AddColumns();
    list_->SetCellTextSource([this](int row, int column) { return FromAnsi(model_.CellText(row, column)); });
    list_->SetRowIdSource([this](int row) { return model_.IdAt(row); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { NotifySelectionChanged(); });
}

void CCompetitorAnalysisFrame::AddColumns()
{
    static const char* const kTitles[CompetitorModel::kColumns] = {"",     "关键词", "排名类型",
                                                                    "排名", "分类",   "查询时间"};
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
    if (auto* rows = message.Payload<std::vector<CompetitorRow>>())
        SetRows(std::move(*rows), message.wParam == 1);
}

bool CCompetitorAnalysisFrame::HasSelection() const
{
    return !list_->SelectedRows().empty();
}

void CCompetitorAnalysisFrame::SelectAllRows()
{
    list_->selectAll();
    list_->setFocus();
}

void CCompetitorAnalysisFrame::CopySelectedKeywords()
{
    QStringList names;
    for (const std::string& name : model_.NamesOf(list_->SelectedIds()))
        names << FromAnsi(name);
    QApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")));
}

LRESULT CCompetitorAnalysisFrame::WindowProc(Message& message)
{
    switch (message.id) {
    case WM_COMPETITOR_ROWS_LOADED: OnRowsLoaded(message); break;
    case WM_LIST_SORT: OnSort(int(message.wParam)); break;
    case WM_COMPETITOR_RESORT: OnSort(model_.SortCode()); break;
    case WM_LIST_SELECT_ALL: SelectAllRows(); break;
    case WM_LIST_COPY: CopySelectedKeywords(); break;
    default: break;
    }
    return 0;
}
