#include "InclusionCommands.h"

#include "CaptionBar.h"
#include "HighColorPropertySheet.h"
#include "InclusionSummary.h"
#include "Messages.h"
#include "StoreUrlManagerFram.h"

namespace {

constexpr wchar_t kTitle[] = L"收录";

} // namespace

InclusionCommands::InclusionCommands(Host host) : host_(host), sheetPage_(CHighColorPropertySheet::kUrlPage) {}

void InclusionCommands::Entitle(CVornChildFrame& frame)
{
    if (auto* check = dynamic_cast<CStoreUrlManagerFram*>(&frame))
        check->SetTitle(kTitle);
    else
        frame.SetFrameTitle(QString::fromStdWString(kTitle));
}

// A window on its way out is hidden and its engine goes on the closer
// thread: rows given to it would be lost, and a start would ask for the
// engine while the closer lets it go.
CVornChildFrame* InclusionCommands::Frame() const
{
    const auto* check = dynamic_cast<const CStoreUrlManagerFram*>(frame_.data());
    return check && check->IsShuttingDown() ? nullptr : frame_.data();
}

CStoreUrlManagerFram* InclusionCommands::Check() const
{
    return dynamic_cast<CStoreUrlManagerFram*>(Frame());
}

void InclusionCommands::OnCommand(unsigned int id)
{
    if (id == kImport) {
        ImportLinks();
        return;
    }
    CStoreUrlManagerFram* check = Check();
    if (!check)
        return;
    if (id == kStart)
        Start(*check);
    else if (id == kStop)
        check->StopQuery();
    else if (id == kExport)
        check->ExportReport();
}

// The summary of the last check goes before the next one starts.
void InclusionCommands::Start(CStoreUrlManagerFram& check)
{
    TakeSummaryDown();
    check.StartQuery();
}

void InclusionCommands::TakeSummaryDown()
{
    host_.captionBar.RemoveText();
    host_.captionBar.hide();
}

// "导入链接": the sheet opens with the texts and on the page of last time;
// confirmed, its texts are kept, the next use opens on the page its rows
// came from, and the rows replace those of the open inclusion window and
// its summary.
void InclusionCommands::ImportLinks()
{
    CHighColorPropertySheet sheet(QStringLiteral("收录查询"), host_.owner);
    sheet.SetUrlText(urlText_);
    sheet.SetKeywordText(keywordText_);
    sheet.SetStartPage(sheetPage_);
    if (sheet.exec() != QDialog::Accepted)
        return;
    urlText_ = sheet.GetUrlText();
    keywordText_ = sheet.GetKeywordText();
    std::vector<InclusionQueryRow> rows;
    int hasKeywords = 0;
    sheet.BuildQueryRows(&rows, &hasKeywords);
    sheetPage_ = hasKeywords ? CHighColorPropertySheet::kRankPage : CHighColorPropertySheet::kUrlPage;
    // Looked up after the sheet: the window may have closed meanwhile. The
    // summary of the rows before goes with them.
    if (CStoreUrlManagerFram* check = Check()) {
        check->SetRows(rows);
        check->RefreshRows();
        TakeSummaryDown();
    }
}

bool InclusionCommands::OnMessage(Message& message)
{
    if (message.id != WM_SHOW_CAPTION_TEXT)
        return false;
    if (const auto* text = message.Payload<std::wstring>()) {
        SetCaption(*text);
        host_.captionBar.show();
    }
    return true;
}

// The categories that hide the bar also empty it, so the summary lives in
// the window that counted it and the bar is filled from there.
void InclusionCommands::ShowSummary()
{
    const std::wstring summary = Summary();
    if (summary.empty())
        return;
    SetCaption(summary);
    host_.captionBar.show();
}

void InclusionCommands::FillCaption()
{
    SetCaption(Summary());
}

std::wstring InclusionCommands::Summary() const
{
    const CStoreUrlManagerFram* check = Check();
    return check ? check->Summary() : std::wstring();
}

void InclusionCommands::SetCaption(const std::wstring& marked)
{
    host_.captionBar.SetRichText(QString::fromStdWString(CaptionBarHtml(marked)));
}

void InclusionCommands::Reset()
{
    if (frame_)
        frame_->Shutdown();
    frame_.clear();
    urlText_.clear();
    keywordText_.clear();
    sheetPage_ = CHighColorPropertySheet::kUrlPage;
}
