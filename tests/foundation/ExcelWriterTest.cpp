// Exports written by the Excel writer, read back by the program's own reader.
#include "ADOConnection.h"
#include "CodePage.h"
#include "ExcelWriter.h"
#include "SheetFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Gives the program's code-page bytes, the form the reader returns and the SQL text takes; Utf8
// gives the form the writer's rows and paths take.
std::string Gbk(const wchar_t* text) { return codepage::WideToAnsi(text); }
std::string Utf8(const wchar_t* text) { return codepage::WideToUtf8(text); }

// Column `title` of [Sheet1$] as the imports read it (they hand the reader
// paths in the program's code page); an empty cell reads as "(empty)".
std::vector<std::string> ReadColumn(const std::string& path, const wchar_t* title)
{
    ADOConnectionPtr connection(CreateADOConnection());
    // The path is held as UTF-8, the form the writer took it in, and is turned into the code page
    // first because that is how the imports open the file.
    EXPECT_TRUE(connection->Open(kExcel12XmlConnection, codepage::WideToAnsi(codepage::Utf8ToWide(path)).c_str()));
    const std::string sql = Gbk((std::wstring(L"SELECT ") + title + L" FROM [Sheet1$]").c_str());
    ADORecordSetPtr records(connection->OpenRecordset(sql.c_str()));
    std::vector<std::string> texts;
    if (!records)
        return {"(no record set)"};
    for (; !records->IsEOF(); records->MoveNext()) {
        // An empty cell comes back as std::monostate and is recorded as "(empty)"; any other value
        // is read back as field text, so a number or a formula would show its value here.
        const CellValue cell = records->GetCollect(Gbk(title));
        texts.push_back(std::holds_alternative<std::monostate>(cell) ? "(empty)"
                                                                      : records->GetFieldValue(Gbk(title).c_str()));
    }
    return texts;
}

// Bare file names only, in directory order; the tests compare against a single name, so the order
// never matters.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(ExcelWriter, EveryCellReadsBackAsTheTextItWas)
{
    TempFolder dir;
    const std::string path = dir / "导出.xlsx";
    // Each value is one way a text cell could be misread: non-ASCII text, a leading '=', a leading
    // apostrophe, leading zeros, empty text, and characters XML must escape.
    const std::vector<std::string> values = {Utf8(L"种植牙"), "=1+1", "'quoted'", "007", "", "a<b>&\"c\""};
    // The header row; its titles are the column names ReadColumn selects by.
    std::vector<std::vector<std::string>> rows = {{Utf8(L"编号"), Utf8(L"关键词")}};
    for (std::size_t i = 0; i < values.size(); ++i)
        rows.push_back({std::to_string(i + 1), values[i]});

    std::string error;
    ASSERT_TRUE(WriteTextSheet(path, rows, &error)) << error;

    EXPECT_EQ(ReadColumn(path, L"编号"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    // "=1+1" would read back as its cached value and "007" as 7 had they
    // been written as a formula and a number.
    EXPECT_EQ(ReadColumn(path, L"关键词"), (std::vector<std::string>{Gbk(L"种植牙"), "=1+1", "'quoted'", "007",
                                                                    "(empty)", "a<b>&\"c\""}));
    // Only the target file is left, so the writer left no temporary file beside it.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"导出.xlsx"});
}

TEST(ExcelWriter, AFailedWriteLeavesTheEarlierFileAndNoLeftovers)
{
    TempFolder dir;
    const std::string path = dir / "report.xlsx";
    WriteFile(path, "earlier export");

    // A cell longer than a sheet cell can hold.
    std::string error;
    // A 40000-character cell makes the whole write fail, and the failure must come with a message.
    EXPECT_FALSE(WriteTextSheet(path, {{"title"}, {std::string(40000, 'x')}}, &error));
    EXPECT_FALSE(error.empty());
    // The earlier file keeps its content byte for byte, and no partial or temporary file is left
    // next to it.
    EXPECT_EQ(ReadFile(path), "earlier export");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"report.xlsx"});

    // A parent folder that does not exist is reported as a failure.
    EXPECT_FALSE(WriteTextSheet(dir / "no-such-folder/report.xlsx", {{"title"}}, &error));
}

TEST(ExcelWriter, SavePathGetsTheExtensionOnlyWhenTheNameHasNone)
{
    // ".xlsx" is added only when the last name has no extension: a dot in a folder name does not
    // count, a leading dot alone does not count, and an existing ".xls" is kept as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/report", "/tmp/report.xlsx"},
        {"/tmp/report.xlsx", "/tmp/report.xlsx"},
        {"/tmp/report.xls", "/tmp/report.xls"},
        {"/tmp/v1.2/report", "/tmp/v1.2/report.xlsx"},
        {"/tmp/.report", "/tmp/.report.xlsx"},
        {"/tmp/种植牙_2026-12-14 9：5：3", "/tmp/种植牙_2026-12-14 9：5：3.xlsx"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(XlsxSavePath(given), expected) << given;
}

} // namespace
