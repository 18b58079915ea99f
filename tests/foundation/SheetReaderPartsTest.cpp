// The pieces of the sheet reader that decide on their own: the statement
// it answers, the format a file announces, and a sheet read as a table.
#include "ColumnQuery.h"
#include "SheetCells.h"
#include "SheetFixtures.h"
#include "TempFolder.h"
#include "Workbook.h"

#include <gtest/gtest.h>

namespace {

struct Statement {
    const wchar_t* text;
    const wchar_t* column;  // null: not answered
    const wchar_t* sheet;
};

class ColumnQueryForms : public ::testing::TestWithParam<Statement> {};

TEST_P(ColumnQueryForms, Parse)
{
    const std::optional<ColumnQuery> query = ParseColumnQuery(GetParam().text);
    if (!GetParam().column) {
        // The streamed column is evaluated only when the expectation fails, that is when a value
        // came back, so it shows what was wrongly parsed from a statement that should be refused.
        EXPECT_FALSE(query) << query->column;
        return;
    }
    ASSERT_TRUE(query);
    EXPECT_EQ(query->column, GetParam().column);
    EXPECT_EQ(query->sheet, GetParam().sheet);
}

// Accepted: keywords in any case, extra spaces and tabs around and between words, and a bracketed
// sheet name ending in $ (which may hold spaces); the $ and brackets are dropped from the sheet.
// Refused: an unbracketed sheet, a bracketed one without $, two columns, a WHERE clause, a
// statement other than SELECT, and an empty text.
INSTANTIATE_TEST_SUITE_P(
    Statements, ColumnQueryForms,
    ::testing::Values(Statement{L"SELECT 关键词 FROM [Sheet1$]", L"关键词", L"Sheet1"},
                      Statement{L"  select 网址\tfrom  [Sheet1$]  ", L"网址", L"Sheet1"},
                      Statement{L"SELECT 网址 FROM [我的 表$]", L"网址", L"我的 表"},
                      Statement{L"SELECT 网址 FROM Sheet1", nullptr, nullptr},
                      Statement{L"SELECT 网址 FROM [Sheet1]", nullptr, nullptr},
                      Statement{L"SELECT 网址, 关键词 FROM [Sheet1$]", nullptr, nullptr},
                      Statement{L"SELECT 网址 FROM [Sheet1$] WHERE 网址 = 1", nullptr, nullptr},
                      Statement{L"DELETE FROM [Sheet1$]", nullptr, nullptr},
                      Statement{L"", nullptr, nullptr}));

// The extension never counts: a .txt with the binary signature is Binary and a .xls starting with
// PK\x03\x04 is OpenXml, while a signature one byte short, other PK bytes and an empty file are
// Unknown.
TEST(DetectWorkbookFormat, ByFirstBytesOnly)
{
    TempFolder dir;
    const struct {
        const char* name;
        std::string bytes;
        WorkbookFormat format;
    } files[] = {
        {"a.txt", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest", WorkbookFormat::Binary},
        {"b.xls", "PK\x03\x04rest", WorkbookFormat::OpenXml},
        {"c.xlsx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7), WorkbookFormat::Unknown},
        {"d.xlsx", "PK\x05\x06", WorkbookFormat::Unknown},
        {"e.xls", "", WorkbookFormat::Unknown},
    };
    for (const auto& file : files) {
        WriteFile(dir / file.name, file.bytes);
        EXPECT_EQ(DetectWorkbookFormat(dir / file.name), file.format) << file.name;
    }
    // A missing path and a folder both give Unknown rather than throwing.
    EXPECT_EQ(DetectWorkbookFormat(dir / "missing.xls"), WorkbookFormat::Unknown);
    EXPECT_EQ(DetectWorkbookFormat(dir.Path()), WorkbookFormat::Unknown);  // the folder itself
}

TEST(CellText, NumbersBooleansAndEmpty)
{
    // A default CellValue is no value (nullopt), while an empty string is a present, empty text.
    EXPECT_EQ(CellText(CellValue{}), std::nullopt);
    EXPECT_EQ(CellText(std::wstring()), L"");
    EXPECT_EQ(CellText(true), L"TRUE");
    EXPECT_EQ(CellText(false), L"FALSE");
    // Numbers print with at most 15 significant digits: 0.1 + 0.2 (0.30000000000000004) gives 0.3,
    // and 123456789012345678 rounds to 1.23456789012346e+17.
    EXPECT_EQ(CellText(0.1 + 0.2), L"0.3");
    EXPECT_EQ(CellText(123456789012345678.0), L"1.23456789012346e+17");
    EXPECT_EQ(CellText(-0.000012), L"-1.2e-05");
}

TEST(SheetCells, ReadAsATable)
{
    SheetCells cells;
    cells.Put(2, 1, std::wstring(L"网址"));
    cells.Put(2, 3, 7.0);  // a numeric title
    cells.Put(3, 1, std::wstring(L"u1"));
    cells.Put(6, 1, std::wstring(L"u2"));
    cells.Put(8, 5, std::wstring(L"far away"));
    cells.Put(9, 1, CellValue{});  // empty: leaves nothing behind

    // The title sits in Put row 2 but titleRow reads 3, so titleRow counts from 1; the records run
    // to the sheet's last filled row, 8 (the cell in column 5), so rows 3 to 8 give six entries,
    // gaps included.
    const auto column = cells.Column(L"网址");
    ASSERT_TRUE(column);
    EXPECT_EQ(column->titleRow, 3u);
    const std::vector<CellValue>& urls = column->records;
    ASSERT_EQ(urls.size(), 6u);  // rows 4 to 9
    EXPECT_EQ(CellText(urls[0]), L"u1");
    EXPECT_EQ(CellText(urls[3]), L"u2");
    for (size_t empty : {1, 2, 4, 5})
        EXPECT_EQ(CellText(urls[empty]), std::nullopt) << empty;

    // A numeric title is matched by its text, 7.0 as "7".
    EXPECT_TRUE(cells.Column(L"7"));
    EXPECT_FALSE(cells.Column(L"u1"));  // not in the title row
    EXPECT_FALSE(SheetCells().Column(L"网址"));
}

} // namespace
