// The query sheet "收录查询" driven through its widgets: start pages and
// placeholders, the OK checks, the rows it builds and its imports.
#include "CodePage.h"
#include "FileDialog.h"
#include "HighColorPropertySheet.h"
#include "LineListImport.h"
#include "MessageBox.h"
#include "SheetFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {

// Builds and shows a sheet with the kept URL and keyword texts and the start page set before
// OnInitDialog and show. Posted events are then delivered, so whatever the sheet queued while
// being shown has run before the test looks at its widgets.
std::unique_ptr<CHighColorPropertySheet> Sheet(int startPage, const std::wstring& urls = L"",
                                               const std::wstring& keywords = L"")
{
    auto sheet = std::make_unique<CHighColorPropertySheet>(QStringLiteral("收录查询"), nullptr);
    sheet->SetUrlText(urls);
    sheet->SetKeywordText(keywords);
    sheet->SetStartPage(startPage);
    sheet->OnInitDialog();
    sheet->show();
    QCoreApplication::sendPostedEvents();
    return sheet;
}

// Sends a focus event straight to the edit without moving real focus; this drives the
// placeholder's focus-in and focus-out handling.
void Focus(QWidget* edit, QEvent::Type type)
{
    QFocusEvent event(type);
    QCoreApplication::sendEvent(edit, &event);
}

// Placeholders are held as the edit's real text, so this reads a placeholder as well as typed
// text.
QString Text(const PlaceholderEdit* edit) { return edit->toPlainText(); }

TEST(QuerySheet, OpensOnItsStartPageWithTheKeptTextsOrThePlaceholders)
{
    auto urls = Sheet(0);
    EXPECT_EQ(urls->windowTitle(), QStringLiteral("收录查询"));
    EXPECT_EQ(urls->Tabs()->currentIndex(), 0);
    PlaceholderEdit* edit = urls->UrlPage()->UrlEdit();
    EXPECT_EQ(Text(edit), QStringLiteral("每行输入一个网址"));
    // Focus-in clears the placeholder, and focus-out restores it only while the edit is empty, so
    // typed text survives the round trip.
    Focus(edit, QEvent::FocusIn);
    EXPECT_EQ(Text(edit), QString());
    Focus(edit, QEvent::FocusOut);
    EXPECT_EQ(Text(edit), QStringLiteral("每行输入一个网址"));
    edit->setPlainText(QStringLiteral("typed"));
    Focus(edit, QEvent::FocusIn);
    Focus(edit, QEvent::FocusOut);
    EXPECT_EQ(Text(edit), QStringLiteral("typed"));

    auto ranked = Sheet(1, L"", L"");
    EXPECT_EQ(ranked->Tabs()->currentIndex(), 1);
    EXPECT_EQ(Text(ranked->RankPage()->KeywordEdit()), QStringLiteral("左边输入与右边对应的关键词。"));
    EXPECT_EQ(Text(ranked->RankPage()->UrlEdit()), QStringLiteral("右边输入要查询的网址，一行一个。"));
    // Focus on OK can only be seen while the window is active, so on an inactive run this check
    // passes either way.
    EXPECT_TRUE(ranked->OkButton()->hasFocus() || !ranked->isActiveWindow());

    auto kept = Sheet(1, L"a.cn\nb.cn", L"词一\n词二");
    EXPECT_EQ(Text(kept->RankPage()->UrlEdit()), QStringLiteral("a.cn\nb.cn"));
    EXPECT_EQ(Text(kept->RankPage()->KeywordEdit()), QStringLiteral("词一\n词二"));
    EXPECT_EQ(Text(kept->UrlPage()->UrlEdit()), QString());  // the other page is left alone
}

// The page 排名 shows its URL placeholder when it is first shown empty.
TEST(QuerySheet, ActivatingTheRankPageFillsItsEmptyUrlEdit)
{
    auto sheet = Sheet(0);
    sheet->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(Text(sheet->RankPage()->UrlEdit()), QStringLiteral("右边输入要查询的网址，一行一个。"));
    EXPECT_EQ(Text(sheet->RankPage()->KeywordEdit()), QString());
}

TEST(QuerySheet, OkChecksThePageShownAndBuildsItsRows)
{
    MessageBoxRecorder boxes;
    auto sheet = Sheet(1);
    sheet->OkButton()->click();  // both placeholders
    // The URL check comes first, so with both edits on placeholders only one box appears.
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"请输入网址！");
    EXPECT_EQ(boxes.Calls()[0].caption, L"Vorn");

    sheet->RankPage()->UrlEdit()->setPlainText(QStringLiteral("a.cn\nb.cn\nc.cn"));
    sheet->OkButton()->click();
    EXPECT_EQ(boxes.Calls().back().text, L"请输入关键词！");
    // Three URLs against two keywords: both edits are filled now, so only the count check can
    // refuse.
    sheet->RankPage()->KeywordEdit()->setPlainText(QStringLiteral("词一\n词二"));
    sheet->OkButton()->click();
    EXPECT_EQ(boxes.Calls().back().text, L"请保持左侧词条与右侧网址一一对应");
    // A refusal neither accepts nor closes the sheet.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->GetKeywordText(), L"词一\n词二");  // kept, although refused

    // Switching tabs changes which page OK checks, and the URL page needs no keywords.
    sheet->Tabs()->setCurrentIndex(0);
    sheet->UrlPage()->UrlEdit()->setPlainText(QStringLiteral("x.cn\ny.cn\n\nz.cn"));
    sheet->OkButton()->click();
    // Still three boxes, all from the earlier refusals, so this OK raised none.
    EXPECT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->GetUrlText(), L"x.cn\ny.cn\n\nz.cn");
    std::vector<InclusionQueryRow> rows;
    int hasKeywords = -1;
    // The blank line is dropped and ids count rows, not lines: four lines give three rows, and
    // z.cn, the fourth line, gets id 2. hasKeywords reads 0 for the URL page.
    sheet->BuildQueryRows(&rows, &hasKeywords);
    EXPECT_EQ(hasKeywords, 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].url, "x.cn");
    EXPECT_EQ(rows[2].id, 2);
    EXPECT_EQ(rows[2].url, "z.cn");
    EXPECT_EQ(rows[2].keyword, "");

    auto ranked = Sheet(1);
    ranked->RankPage()->UrlEdit()->setPlainText(QStringLiteral("a.cn\nb.cn"));
    ranked->RankPage()->KeywordEdit()->setPlainText(QStringLiteral("词一\n词二"));
    ranked->OkButton()->click();
    EXPECT_EQ(ranked->result(), QDialog::Accepted);
    rows.clear();
    ranked->BuildQueryRows(&rows, &hasKeywords);
    // On the rank page hasKeywords is 1, and each row pairs the URL and keyword of the same line.
    EXPECT_EQ(hasKeywords, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].url, "b.cn");
    // Keywords in the rows are code-page text, so the expected value goes through WideToAnsi.
    EXPECT_EQ(rows[1].keyword, codepage::WideToAnsi(L"词二"));
}

// Writes the import files fresh for each test: a text list with CRLF ends, padding and a blank
// line, a .csv, two workbooks headed 网址 (one with a keyword column too) and one with a wrong
// header.
class SheetImports : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(folder / "LIST.TXT", "a.com\r\n  b.com \r\n\r\nc.com");
        WriteFile(folder / "list.csv", "a.com\n");
        WriteXlsx(folder / "urls.xlsx", {MakeSheet("Sheet1", {TextColumn(0, {"网址", "x.com", "y.com"})})});
        WriteXlsx(folder / "both.xlsx", {MakeSheet("Sheet1", {TextColumn(0, {"网址", "x.com", "y.com"}),
                                                              TextColumn(1, {"关键词", "种植牙", "牙齿矫正"})})});
        WriteXlsx(folder / "wrong.xlsx", {MakeSheet("Sheet1", {TextColumn(0, {"标题", "x.com"})})});
    }
    TempFolder folder;
};

TEST_F(SheetImports, UrlPageReadsWhatTheExtensionNames)
{
    // Each case gives the file the dialog returns, which button is clicked, the URL edit's text
    // afterwards and the box expected, if any.
    const struct {
        std::string file;
        bool excelButton;
        const char* text;
        const wchar_t* box;
        const wchar_t* caption;
    } cases[] = {
        {"LIST.TXT", false, "a.com\nb.com\nc.com\n", nullptr, nullptr},
        {"urls.xlsx", true, "x.com\ny.com\n", nullptr, nullptr},
        {"both.xlsx", false, "x.com\ny.com\n", nullptr, nullptr},  // the button only picks the filter
        {"list.csv", false, "old", L"请选择正确的文件类型", L"Vorn"},
        {"wrong.xlsx", true, "", L"加载失败, 请检查excel文件内容格式是否正确\n(Excel第一列标题必须为\"网址\")",
         L"excel访问错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MessageBoxRecorder boxes;
        // Each case starts from the kept text "old", so a refused file shows as "old" left in
        // place and a failed workbook as an emptied edit.
        auto sheet = Sheet(0, L"old");
        // The recorder answers the file dialog with this path and records how it was asked.
        FileDialogRecorder files(QString::fromStdString(folder / c.file));
        CPropertyPageNomal* page = sheet->UrlPage();
        (c.excelButton ? page->ExcelButton() : page->TextButton())->click();
        ASSERT_EQ(files.Calls().size(), 1u);
        EXPECT_FALSE(files.Calls()[0].save);
        EXPECT_EQ(files.Calls()[0].filter, QString::fromUtf8(c.excelButton ? kExcelFilesFilter : kTextFilesFilter));
        // Loaded lines are trimmed, blank ones dropped and each ends with a newline: LIST.TXT's
        // four lines give a.com, b.com and c.com.
        EXPECT_EQ(Text(page->UrlEdit()), QString::fromUtf8(c.text));
        // ASSERT, so a missing box ends the case before Calls()[0] is indexed.
        ASSERT_EQ(boxes.Calls().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Calls()[0].text, c.box);
            EXPECT_EQ(boxes.Calls()[0].caption, c.caption);
        }
    }
}

// The rank page imports only through its Excel button; anything but a workbook is refused and both
// edits keep their texts.
TEST_F(SheetImports, RankPageReadsBothColumnsOfAWorkbookOnly)
{
    const struct {
        std::string file;
        const char* urls;
        const char* keywords;
        bool refused;
    } cases[] = {
        {"both.xlsx", "x.com\ny.com\n", "种植牙\n牙齿矫正\n", false},
        {"LIST.TXT", "old", "旧", true},
        {"list.csv", "old", "旧", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MessageBoxRecorder boxes;
        // Both edits start filled, so a refusal can be seen to touch neither.
        auto sheet = Sheet(1, L"old", L"旧");
        FileDialogRecorder files(QString::fromStdString(folder / c.file));
        sheet->RankPage()->ExcelButton()->click();
        ASSERT_EQ(files.Calls().size(), 1u);
        EXPECT_EQ(files.Calls()[0].filter, QString::fromUtf8(kExcelFilesFilter));
        EXPECT_EQ(Text(sheet->RankPage()->UrlEdit()), QString::fromUtf8(c.urls));
        EXPECT_EQ(Text(sheet->RankPage()->KeywordEdit()), QString::fromUtf8(c.keywords));
        ASSERT_EQ(boxes.Calls().size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(boxes.Calls()[0].text, L"请选择正确的文件类型");
        }
    }
}

} // namespace
