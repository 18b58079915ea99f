/*
 * Exercises the list imports: ImportTextLines for text files, and ImportExcelKeywords,
 * ImportExcelUrls and ImportExcelKeywordUrls for workbooks. Each test writes a file into a
 * TempFolder and fills the target list with kUntouched before the call. It then checks one of two
 * things: the list was replaced by the expected lines, or it was left exactly as it was and a
 * MessageBoxRecorder captured the expected boxes. The ExcelImport fixture runs every workbook test
 * once as .xls and once as .xlsx. Expected text is built as code-page bytes through Gbk and
 * GbkLines, because the imported lines are stored in that form.
 */
#include "ListImports.h"

#include "CodePage.h"
#include "MessageBox.h"
#include "SheetFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using MYSTRING_QV::CMyString;
using Lines = std::vector<CMyString>;

namespace {

// Takes wide text straight to the code page's narrow bytes, so expected lines match what the
// imports store.
std::string Gbk(const wchar_t* text) { return codepage::WideToAnsi(text); }

Lines GbkLines(std::initializer_list<const wchar_t*> texts)
{
    Lines lines;
    for (const wchar_t* text : texts)
        lines.emplace_back(Gbk(text));
    return lines;
}

// A sentinel list: a refused import must leave it unchanged, and a successful one must replace it
// whole rather than append to it.
const Lines kUntouched = {"left", "as it was"};

// ---- text files

struct TextFile {
    // Becomes the test's name suffix through the instantiation's lambda, so it must be a valid
    // test-name identifier.
    const char* name;
    // The raw file content, written as is; it may hold a UTF-8 signature, code-page bytes or
    // invalid UTF-8.
    std::string bytes;
    Lines lines;
};

// Each parameterised case gets its own fresh TempFolder, so the files of one case never meet
// another's.
class TextImport : public ::testing::TestWithParam<TextFile> {
protected:
    TempFolder dir_;
};

TEST_P(TextImport, ReadsTrimmedNonEmptyLines)
{
    const std::string path = dir_ / "list.txt";
    WriteFile(path, GetParam().bytes);
    // Starting from kUntouched rather than empty shows that the result replaces the list: the
    // empty file must give {} and not keep "left".
    Lines lines = kUntouched;

    // Each of these files is read, the empty one too.
    EXPECT_TRUE(ImportTextLines(path.c_str(), &lines));

    EXPECT_EQ(lines, GetParam().lines);
}

// UTF-8, with or without a signature, is converted to the code page. Bytes that are not valid
// UTF-8 are kept unchanged as code-page text, such as a character cut short or the overlong C0 AF.
// A carriage return inside a line is removed, not split on. Full-width, no-break and em spaces are
// trimmed, and a line left empty is dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, TextImport,
    ::testing::Values(
        TextFile{"LineFeeds", "a.example\nb.example\n", {"a.example", "b.example"}},
        TextFile{"CarriageReturnLineFeeds", "a.example\r\nb.example\r\n", {"a.example", "b.example"}},
        TextFile{"NoFinalLineFeed", "a.example\nb.example", {"a.example", "b.example"}},
        TextFile{"BlankLinesDropped", "\n  \t \r\n a.example \n\n\tb.example\t\r\n \n", {"a.example", "b.example"}},
        TextFile{"CarriageReturnInsideALineDropped", "a.ex\rample\n", {"a.example"}},
        TextFile{"CodePageBytesKept", Gbk(L"关键词\r\n词一 词二\r\n"), GbkLines({L"关键词", L"词一 词二"})},
        TextFile{"Utf8WithSignature", "\xEF\xBB\xBF" "a\n" + codepage::WideToUtf8(L"关键词\n"), GbkLines({L"a", L"关键词"})},
        TextFile{"Utf8WithoutSignature", codepage::WideToUtf8(L"种植牙\r\n牙 齿\n"), GbkLines({L"种植牙", L"牙 齿"})},
        TextFile{"SignatureOnly", "\xEF\xBB\xBF", {}},
        // GBK bytes that happen to form valid UTF-8 are rare; these do not.
        TextFile{"CodePageBytesThatAreNoUtf8", Gbk(L"中文网址\n"), GbkLines({L"中文网址"})},
        TextFile{"Utf8CutMidCharacterIsCodePage", std::string("a\xE4\xB8"), {"a\xE4\xB8"}},
        TextFile{"OverlongFormIsNoUtf8", std::string("\xC0\xAF\n"), {"\xC0\xAF"}},
        TextFile{"EmptyFileGivesEmptyList", "", {}},
        TextFile{"FullWidthBlanksTrimmedInCodePage", Gbk(L"\u3000全角\u3000\n\u3000\u3000\n词"), GbkLines({L"全角", L"词"})},
        TextFile{"Utf8BlanksOutsideGbkTrimmed", codepage::WideToUtf8(L"\u00A0不换行\u2003\n\u3000全角\n"),
                 GbkLines({L"不换行", L"全角"})}),
    [](const auto& test) { return std::string(test.param.name); });

// A UTF-8 file with a line GBK cannot hold is refused by name, whole.
TEST(TextImportFile, TextOutsideGbkRefusesTheFile)
{
    // Both files, with and without a signature, must be refused. The message quotes the line
    // already trimmed ("表情😀词" without its leading spaces) and names the character that does not
    // fit.
    TempFolder dir;
    MessageBoxRecorder boxes;
    const std::string path = dir / "list.txt";
    Lines lines = kUntouched;
    for (const std::string& bytes : {"\xEF\xBB\xBF" + codepage::WideToUtf8(L"词一\n  表情😀词 \r\n词三\n"),
                                     codepage::WideToUtf8(L"词一\n  表情😀词 \r\n词三\n")}) {
        WriteFile(path, bytes);
        EXPECT_FALSE(ImportTextLines(path.c_str(), &lines));
    }

    EXPECT_EQ(lines, kUntouched);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    for (const MessageBoxCall& box : boxes.Calls()) {
        EXPECT_EQ(box.text, L"“表情😀词”中的字符“😀”无法保存（系统不支持该字符），请修改！");
        EXPECT_EQ(box.caption, L"Vorn");
    }
}

// A control character inside a line refuses the file by the line's number,
// blank lines counted, whatever the file's code.
TEST(TextImportFile, AControlCharacterRefusesTheFileByItsLine)
{
    TempFolder dir;
    MessageBoxRecorder boxes;
    const std::string path = dir / "list.txt";
    Lines lines = kUntouched;
    // Line numbers count blank lines. In the GBK file, " 中间\t制表 " is the third line; after
    // trimming, the tab is its third character. So both files give the same "第3行" and "第3个字符"
    // message.
    for (const std::string& bytes : {Gbk(L"词一\r\n\r\n 中间\t制表 \r\n词四\n"), codepage::WideToUtf8(L"词一\n\n中间\t制表\n")}) {
        WriteFile(path, bytes);
        EXPECT_FALSE(ImportTextLines(path.c_str(), &lines));
    }

    EXPECT_EQ(lines, kUntouched);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    for (const MessageBoxCall& box : boxes.Calls())
        EXPECT_EQ(box.text, L"第3行“中间\t制表”中的第3个字符（U+0009）是控制字符，无法导入，请修改文件后重新导入！");
}

TEST(TextImportFile, UnreadableLeavesTheListAsItWas)
{
    TempFolder dir;
    Lines lines = kUntouched;

    // Both a missing path and a folder make the import return false without touching the list.
    EXPECT_FALSE(ImportTextLines((dir / "missing.txt").c_str(), &lines));
    EXPECT_EQ(lines, kUntouched);

    EXPECT_FALSE(ImportTextLines(dir.Path().c_str(), &lines));  // a folder
    EXPECT_EQ(lines, kUntouched);
}

TEST(TextImportFile, ReadOnlyFileIsReadAndLeftAsItWas)
{
    TempFolder dir;
    const std::string path = dir / "list.txt";
    WriteFile(path, "a\nb\n");
    // Only the owner may read the file; the unchanged write time below shows that the import
    // opened it without writing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const auto written = std::filesystem::last_write_time(path);
    Lines lines;

    ImportTextLines(path.c_str(), &lines);

    EXPECT_EQ(lines, (Lines{"a", "b"}));
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

TEST(TextImportFile, PathIsCodePageText)
{
    TempFolder dir;
    const std::string path = dir / "网址列表.txt";
    WriteFile(path, "a\n");
    Lines lines;

    // The path built in the folder is UTF-8. It is converted to code-page bytes before the call,
    // so the import must open a path given in the code page.
    ImportTextLines(Gbk(codepage::Utf8ToWide(path).c_str()).c_str(), &lines);

    EXPECT_EQ(lines, Lines{"a"});
}

// ---- workbooks

const std::wstring kCaption = L"excel访问错误";
// The refusal text for the keyword imports, which need "关键词" as the first title of their column.
const std::wstring kKeywordsFailure = L"加载失败, 请检查excel文件内容格式是否正确\n(Excel第一列标题必须为\"关键词\")";
// The refusal text for the URL imports, used also when the paired import fails on either column.
const std::wstring kUrlsFailure = L"加载失败, 请检查excel文件内容格式是否正确\n(Excel第一列标题必须为\"网址\")";

enum class Format { Xls, Xlsx };

class ExcelImport : public ::testing::TestWithParam<Format> {
protected:
    // The workbook in the test's format, under a name that says the other
    // format: the name must not matter.
    std::string Write(const FixtureWorkbook& book)
    {
        // A real .xls is saved as list.xlsx and a real .xlsx as list.xls. The import must
        // therefore tell the format from the content, not the extension.
        const std::string path = dir_ / (GetParam() == Format::Xls ? "list.xlsx" : "list.xls");
        if (GetParam() == Format::Xls)
            WriteXls(path, book);
        else
            WriteXlsx(path, book);
        return path;
    }

    // Requires exactly one box, with the workbook caption, no owner window and a plain OK button.
    void ExpectOneFailure(const std::wstring& text) const
    {
        ASSERT_EQ(boxes_.Calls().size(), 1u);
        const MessageBoxCall& box = boxes_.Calls()[0];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, kCaption);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.type, MB_OK);
    }

    TempFolder dir_;
    MessageBoxRecorder boxes_;
};

// Column A holds URLs and column B keywords on Sheet1. The second "关键词" in B is data: only the
// first row is the title, so it is imported as a keyword.
const FixtureWorkbook kBook = {
    MakeSheet("Sheet1", {TextColumn(0, {"网址", "http://a.example/", "http://b.example/"}),
                         TextColumn(1, {"关键词", "关键词", "词一"})})};

TEST_P(ExcelImport, KeywordsReadTheirColumn)
{
    Lines keywords = kUntouched;
    EXPECT_TRUE(ImportExcelKeywords(Write(kBook).c_str(), &keywords));

    EXPECT_EQ(keywords, GbkLines({L"关键词", L"词一"}));
    EXPECT_TRUE(boxes_.Calls().empty());
}

// The same lines as a workbook column and as a text file give the same
// keywords: trimmed, without the blank ones (an empty cell among them).
TEST_P(ExcelImport, KeywordsAreTheLinesATextFileGives)
{
    // The cells include an empty one and a blank-only one. Both are dropped as a text file's blank
    // lines are, and the others are trimmed.
    const std::vector<std::string> cells = {"one", "", "  ", " 表格词三 ", "  词四  ", "five"};
    std::vector<std::string> column = {"关键词"};
    column.insert(column.end(), cells.begin(), cells.end());
    FixtureSheet sheet = MakeSheet("Sheet1", {TextColumn(0, column)});
    // Adds a numeric cell 2024 below the text cells in column A. It must import as the text
    // "2024", the same as the text file's last line, which has no line break.
    sheet.cells.push_back({unsigned(column.size()), 0, 2024.0});
    std::string text;
    for (const std::string& cell : cells)
        text += cell + "\r\n";
    WriteFile(dir_ / "list.txt", text + "2024");

    Lines fromSheet = kUntouched;
    Lines fromText = kUntouched;
    ImportExcelKeywords(Write({sheet}).c_str(), &fromSheet);
    ImportTextLines((dir_ / "list.txt").c_str(), &fromText);

    EXPECT_EQ(fromSheet, (Lines{"one", Gbk(L"表格词三"), Gbk(L"词四"), "five", "2024"}));
    EXPECT_EQ(fromSheet, fromText);
    EXPECT_TRUE(boxes_.Calls().empty());
}

// Keywords are read only from a sheet named Sheet1; a workbook whose only sheet has another name
// is refused.
TEST_P(ExcelImport, KeywordsWithoutSheet1AreReported)
{
    Lines keywords = kUntouched;
    EXPECT_FALSE(
        ImportExcelKeywords(Write({MakeSheet("Keywords", {TextColumn(0, {"关键词", "k"})})}).c_str(), &keywords));

    EXPECT_EQ(keywords, kUntouched);
    ExpectOneFailure(kKeywordsFailure);
}

TEST_P(ExcelImport, UrlsReadTheirColumn)
{
    Lines urls = kUntouched;
    ImportExcelUrls(Write(kBook).c_str(), &urls);

    EXPECT_EQ(urls, (Lines{"http://a.example/", "http://b.example/"}));
    EXPECT_TRUE(boxes_.Calls().empty());
}

// A title with no data under it is a success with an empty list and no box.
TEST_P(ExcelImport, UrlsTitleRowOnlyGivesAnEmptyList)
{
    Lines urls = kUntouched;
    EXPECT_TRUE(ImportExcelUrls(Write({MakeSheet("Sheet1", {TextColumn(0, {"网址"})})}).c_str(), &urls));

    EXPECT_TRUE(urls.empty());
    EXPECT_TRUE(boxes_.Calls().empty());
}

// Unlike a keyword column, where empty cells are skipped, an empty cell among the URLs refuses the
// whole workbook and changes nothing.
TEST_P(ExcelImport, UrlsWithAnEmptyCellAreReportedAndChangeNothing)
{
    Lines urls = kUntouched;
    EXPECT_FALSE(ImportExcelUrls(Write({MakeSheet("Sheet1", {TextColumn(0, {"网址", "u1", "", "u3"})})}).c_str(), &urls));

    EXPECT_EQ(urls, kUntouched);
    ExpectOneFailure(kUrlsFailure);
}

// A column titled "关键词" does not satisfy the URL import, which needs "网址" as the title of column
// A.
TEST_P(ExcelImport, UrlsWithoutTheirTitleAreReported)
{
    Lines urls = kUntouched;
    ImportExcelUrls(Write({MakeSheet("Sheet1", {TextColumn(0, {"关键词", "k"})})}).c_str(), &urls);

    EXPECT_EQ(urls, kUntouched);
    ExpectOneFailure(kUrlsFailure);
}

TEST_P(ExcelImport, KeywordUrlsReadBothColumns)
{
    Lines urls;
    Lines keywords;
    // The paired import fills both lists from one workbook: URLs from column A and keywords from
    // column B.
    ImportExcelKeywordUrls(Write(kBook).c_str(), &urls, &keywords);

    EXPECT_EQ(urls, (Lines{"http://a.example/", "http://b.example/"}));
    EXPECT_EQ(keywords, GbkLines({L"关键词", L"词一"}));
    EXPECT_TRUE(boxes_.Calls().empty());
}

TEST_P(ExcelImport, KeywordUrlsNeedBothColumns)
{
    Lines urls = kUntouched;
    Lines keywords = kUntouched;
    // Without the keyword column, neither list changes, and the failure shown is the URL text.
    ImportExcelKeywordUrls(Write({MakeSheet("Sheet1", {TextColumn(0, {"网址", "u"})})}).c_str(), &urls, &keywords);

    EXPECT_EQ(urls, kUntouched);
    EXPECT_EQ(keywords, kUntouched);
    ExpectOneFailure(kUrlsFailure);
}

// A cell GBK cannot hold refuses the workbook by name; nothing is read.
TEST_P(ExcelImport, TextOutsideGbkRefusesTheWorkbook)
{
    const FixtureWorkbook book = {
        MakeSheet("Sheet1", {TextColumn(0, {"网址", "http://a.example/", "http://表情😀.example/"}),
                             TextColumn(1, {"关键词", "表情😀词", "词二"})})};
    // One file serves all three imports. Each import refuses it on its own, giving three boxes in
    // call order.
    const std::string path = Write(book);
    Lines keywords = kUntouched;
    Lines urls = kUntouched;
    Lines rankedUrls = kUntouched;
    Lines rankedKeywords = kUntouched;

    ImportExcelKeywords(path.c_str(), &keywords);
    ImportExcelUrls(path.c_str(), &urls);
    ImportExcelKeywordUrls(path.c_str(), &rankedUrls, &rankedKeywords);

    for (const Lines* list : {&keywords, &urls, &rankedUrls, &rankedKeywords})
        EXPECT_EQ(*list, kUntouched);
    std::vector<std::wstring> told;
    for (const MessageBoxCall& box : boxes_.Calls()) {
        told.push_back(box.text);
        EXPECT_EQ(box.caption, L"Vorn");
    }
    const std::wstring kKeyword = L"“表情😀词”中的字符“😀”无法保存（系统不支持该字符），请修改！";
    const std::wstring kUrl = L"“http://表情😀.example/”中的字符“😀”无法保存（系统不支持该字符），请修改！";
    // The paired import names the URL cell, not the keyword one, so its URL column is checked
    // first; each box uses the "Vorn" caption, not the workbook caption.
    EXPECT_EQ(told, (std::vector<std::wstring>{kKeyword, kUrl, kUrl}));
}

// A cell showing a date holds a serial day number, not the text it shows:
// the workbook is refused by the cell's row, never imported as "46006".
TEST_P(ExcelImport, ADateCellRefusesTheWorkbookByItsRow)
{
    FixtureSheet sheet = MakeSheet("Sheet1", {TextColumn(0, {"关键词", "词一"}), TextColumn(1, {"网址", "a.example"})});
    // The date-formatted number sits at row index 2, the third row. The message therefore says 第3行
    // and shows the date, not the serial.
    sheet.cells.push_back({2, 0, FormattedNumber{46006, "yyyy/m/d"}});
    sheet.cells.push_back({2, 1, "b.example"});
    const std::string path = Write({sheet});
    Lines keywords = kUntouched;
    EXPECT_FALSE(ImportExcelKeywords(path.c_str(), &keywords));
    EXPECT_EQ(keywords, kUntouched);
    ASSERT_EQ(boxes_.Calls().size(), 1u);
    EXPECT_EQ(boxes_.Calls()[0].text, L"第3行的单元格是日期“2025-12-15”，无法导入，请在Excel中将该列设为文本格式后重新导入！");
}

// A cell holding a control character refuses the workbook by its row, in
// every import: among the lines of the edit it could not be found.
TEST_P(ExcelImport, AControlCharacterRefusesTheWorkbookByItsRow)
{
    // Row 4 counts the blank first row. The quoted text is trimmed, so the tab is its third
    // character.
    const std::wstring kTold = L"第4行的单元格“中间\t制表”中的第3个字符（U+0009）是控制字符，无法导入，请在Excel中修改后重新导入！";
    const FixtureWorkbook book = {MakeSheet(
        "Sheet1", {TextColumn(0, {"", "网址", "a.example", "中间\t制表", "b.example"}),
                   TextColumn(1, {"", "关键词", "词一", " 中间\t制表\t", "词四"})})};
    const std::string path = Write(book);
    Lines keywords = kUntouched;
    Lines urls = kUntouched;
    Lines rankedUrls = kUntouched;
    Lines rankedKeywords = kUntouched;

    EXPECT_FALSE(ImportExcelKeywords(path.c_str(), &keywords));
    EXPECT_FALSE(ImportExcelUrls(path.c_str(), &urls));
    // The paired import returns nothing checked here; the three identical boxes show that it too
    // refused the workbook.
    ImportExcelKeywordUrls(path.c_str(), &rankedUrls, &rankedKeywords);

    for (const Lines* list : {&keywords, &urls, &rankedUrls, &rankedKeywords})
        EXPECT_EQ(*list, kUntouched);
    std::vector<std::wstring> told;
    for (const MessageBoxCall& box : boxes_.Calls())
        told.push_back(box.text);
    EXPECT_EQ(told, std::vector<std::wstring>(3, kTold));
}

// Blanks no one means around a cell's text, no-break and full-width ones
// too, go before the text is checked and stored.
TEST_P(ExcelImport, EveryUnicodeBlankAroundACellIsTrimmed)
{
    // The cell made only of full-width spaces trims to nothing and is dropped like an empty cell.
    const FixtureWorkbook book = {MakeSheet(
        "Sheet1", {TextColumn(0, {"关键词", "\u3000全角\u3000", "\u00A0不换行\u2003", "\u3000\u3000", "词"})})};
    Lines keywords = kUntouched;
    EXPECT_TRUE(ImportExcelKeywords(Write(book).c_str(), &keywords));
    EXPECT_EQ(keywords, GbkLines({L"全角", L"不换行", L"词"}));
    EXPECT_TRUE(boxes_.Calls().empty());
}

// The suffixes Xls and Xlsx name the format actually written, not the file's extension.
INSTANTIATE_TEST_SUITE_P(Formats, ExcelImport, ::testing::Values(Format::Xls, Format::Xlsx),
                         [](const auto& test) { return test.param == Format::Xls ? "Xls" : "Xlsx"; });

// A workbook written by a tool other than the workbook application, with a
// formula whose result it did not store: the cell is refused by its row,
// not dropped from between its neighbours.
TEST(ExcelImportFile, AFormulaWithoutItsResultRefusesTheWorkbookByItsRow)
{
    // Builds one row holding an inline-string cell in column A, with the row number given by its r
    // attribute.
    const auto cell = [](int row, const char* text) {
        return "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
               "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    };
    // The rows are 1, 5, 6 and 7, and row 6 holds a formula with no stored value. The message must
    // use the sheet's row number 6, not the cell's place in the list.
    const std::string sheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                              cell(1, "关键词") + cell(5, "词五") + R"(<row r="6"><c r="A6"><f>3+4</f></c></row>)" +
                              cell(7, "词七") + "</sheetData></worksheet>";
    TempFolder dir;
    MessageBoxRecorder boxes;
    const std::string path = dir / "list.xlsx";
    // A minimal package: the root relationship to the workbook, the workbook naming Sheet1, its
    // relationship to the sheet part, and the sheet itself.
    WriteZip(path,
             {{"_rels/.rels",
               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
               R"(</Relationships>)"},
              {"xl/workbook.xml",
               R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
               R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
              {"xl/_rels/workbook.xml.rels",
               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
               R"(</Relationships>)"},
              {"xl/worksheets/sheet1.xml", sheet}});
    Lines keywords = kUntouched;

    EXPECT_FALSE(ImportExcelKeywords(path.c_str(), &keywords));

    EXPECT_EQ(keywords, kUntouched);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              L"第6行的单元格是没有计算结果的公式，无法导入，请在Excel中打开并保存该文件后重新导入！");
    EXPECT_EQ(boxes.Calls()[0].caption, L"Vorn");
}

TEST(ExcelImportFile, FilesThatAreNoWorkbookAreReported)
{
    TempFolder dir;
    MessageBoxRecorder boxes;
    // A plain text file under an .xls name is no workbook and must be refused with the URL failure
    // text.
    WriteFile(dir / "list.xls", "网址\nhttp://a.example/\n");
    Lines urls = kUntouched;
    Lines keywords = kUntouched;

    EXPECT_FALSE(ImportExcelUrls((dir / "list.xls").c_str(), &urls));
    EXPECT_FALSE(ImportExcelKeywords((dir / "missing.xlsx").c_str(), &keywords));

    EXPECT_EQ(urls, kUntouched);
    EXPECT_EQ(keywords, kUntouched);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    // Boxes come in call order: first the URL refusal, then the keyword refusal for the missing
    // file.
    EXPECT_EQ(boxes.Calls()[0].text, kUrlsFailure);
    EXPECT_EQ(boxes.Calls()[1].text, kKeywordsFailure);
}

TEST(ExcelImportFile, DamagedBinaryWorkbooksAreReportedAndTheProgramLivesOn)
{
    TempFolder dir;
    MessageBoxRecorder boxes;
    WriteXls(dir / "whole.xls", kBook);
    // Builds damaged variants from a whole .xls and writes only the named one as list.xls.
    for (const DamagedFile& file : DamagedXlsFiles(ReadFile(dir / "whole.xls"), 0))
        if (file.name == "string-table-reads-past-its-record")  // crashed FreeXL in this process
            WriteFile(dir / "list.xls", file.bytes);
    Lines urls = kUntouched;

    ImportExcelUrls((dir / "list.xls").c_str(), &urls);

    // The damaged file must be refused with the URL failure text, leaving the list as it was.
    EXPECT_EQ(urls, kUntouched);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, kUrlsFailure);
}

TEST(ExcelImportFile, PathIsCodePageText)
{
    TempFolder dir;
    MessageBoxRecorder boxes;
    const std::string path = dir / "关键词.xlsx";
    WriteXlsx(path, kBook);
    Lines keywords;

    // As in the text-file case, the workbook's path reaches the import as code-page bytes. Two
    // keywords and no boxes show that it was opened and read.
    ImportExcelKeywords(Gbk(codepage::Utf8ToWide(path).c_str()).c_str(), &keywords);

    EXPECT_EQ(keywords.size(), 2u);
    EXPECT_TRUE(boxes.Calls().empty());
}

} // namespace
