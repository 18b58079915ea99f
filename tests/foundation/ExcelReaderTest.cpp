// The sheet reader on workbooks written by real writers, in both formats.
#include "ADOConnection.h"
#include "CodePage.h"
#include "SheetFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Converts wide text to the program's code page. Titles and queries are passed to the reader in
// that form.
std::string Gbk(const wchar_t* text) { return codepage::WideToAnsi(text); }

std::string Select(const wchar_t* title, const wchar_t* sheet = L"Sheet1")
{
    // Builds the single-column SELECT ... FROM [sheet$] form, which is the only query shape the
    // reader answers.
    return Gbk((std::wstring(L"SELECT ") + title + L" FROM [" + sheet + L"$]").c_str());
}

// The texts of the walk, as the URL import reads them.
std::vector<std::string> Texts(IADORecordSet& records, const wchar_t* title)
{
    // Walks the records to EOF and reads the title's field in each row, leaving the record set at
    // its end. GetFieldValue throws on a cell without text, so the helper only fits columns where
    // every cell has text.
    std::vector<std::string> texts;
    for (; !records.IsEOF(); records.MoveNext())
        texts.push_back(records.GetFieldValue(Gbk(title).c_str()));
    return texts;
}

// Xls is the binary format. The two xlsx forms store text in a shared string table or inline in
// each cell.
enum class Format { Xls, XlsxShared, XlsxInline };

std::string NameOf(const ::testing::TestParamInfo<Format>& info)
{
    // Gives each instantiation a readable name; the final empty return is reached only for a value
    // outside the enum.
    switch (info.param) {
    case Format::Xls: return "Xls";
    case Format::XlsxShared: return "XlsxSharedStrings";
    case Format::XlsxInline: return "XlsxInlineStrings";
    }
    return "";
}

class SheetReader : public ::testing::TestWithParam<Format> {
protected:
    // Writes the workbook in the test's format and opens it with the
    // connection text of that format.
    ADORecordSetPtr Query(const FixtureWorkbook& workbook, const std::string& sql)
    {
        // The file is always named "book" with no extension, so the format is chosen by the
        // connection text alone.
        const std::string path = dir_ / "book";
        if (GetParam() == Format::Xls)
            WriteXls(path, workbook);
        else
            WriteXlsx(path, workbook, GetParam() == Format::XlsxInline ? XlsxStrings::Inline : XlsxStrings::Shared);
        // The connection is kept in a member, so a test can open further record sets on the same
        // workbook after Query returns.
        connection_.reset(CreateADOConnection());
        EXPECT_TRUE(connection_->Open(GetParam() == Format::Xls ? kExcel8Connection : kExcel12XmlConnection,
                                      path.c_str()));
        return ADORecordSetPtr(connection_->OpenRecordset(sql.c_str()));
    }

    TempFolder dir_;
    ADOConnectionPtr connection_;
};

TEST_P(SheetReader, ReadsTheColumnWithTheTitleInCodePageText)
{
    const FixtureWorkbook book = {MakeSheet("Sheet1", {TextColumn(0, {"网址", "http://a.example/", "http://b.example/"}),
                                                       TextColumn(1, {"关键词", "关键词", "词一词二"})})};

    ADORecordSetPtr keywords = Query(book, Select(L"关键词"));
    ASSERT_TRUE(keywords);
    // Two texts for two data rows. The data cell equal to the title is kept as data and is not
    // taken for a second title row.
    EXPECT_EQ(Texts(*keywords, L"关键词"),
              (std::vector<std::string>{"\xb9\xd8\xbc\xfc\xb4\xca", "\xb4\xca\xd2\xbb\xb4\xca\xb6\xfe"}));

    // A second record set on the same open connection reads another column of the same sheet.
    ADORecordSetPtr urls(connection_->OpenRecordset(Select(L"网址").c_str()));
    ASSERT_TRUE(urls);
    EXPECT_EQ(Texts(*urls, L"网址"), (std::vector<std::string>{"http://a.example/", "http://b.example/"}));
}

TEST_P(SheetReader, TitleRowOnlyGivesAnEmptyWalk)
{
    ADORecordSetPtr records = Query({MakeSheet("Sheet1", {TextColumn(0, {"关键词"})})}, Select(L"关键词"));
    ASSERT_TRUE(records);
    // A sheet holding only the title still gives a record set, but one already at EOF.
    EXPECT_TRUE(records->IsEOF());
}

TEST_P(SheetReader, EmptyCellMidColumnHasNoTextButARawEmptyValue)
{
    ADORecordSetPtr records = Query({MakeSheet("Sheet1", {TextColumn(0, {"关键词", "one", "", "three"})})}, Select(L"关键词"));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->GetFieldValue(Gbk(L"关键词").c_str()), "one");
    records->MoveNext();
    // An empty cell has no text, so GetFieldValue throws, while GetCollect gives an empty variant.
    EXPECT_THROW(records->GetFieldValue(Gbk(L"关键词").c_str()), CADOError);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(records->GetCollect(Gbk(L"关键词"))));
    records->MoveNext();
    // The walk goes on past the empty cell, and GetCollect also takes the column's index.
    EXPECT_EQ(CellText(records->GetCollect(0L)), L"three");
    records->MoveNext();
    EXPECT_TRUE(records->IsEOF());
}

// A cell GBK cannot hold has no text in the program's code page, never
// one with '?' in place of a character; its raw value is whole.
TEST_P(SheetReader, TextOutsideGbkIsNoFieldValue)
{
    ADORecordSetPtr records = Query({MakeSheet("Sheet1", {TextColumn(0, {"关键词", "表情😀词"})})}, Select(L"关键词"));
    ASSERT_TRUE(records);
    // The field value throws instead of replacing the character that GBK cannot hold. The raw cell
    // value keeps the whole text.
    EXPECT_THROW(records->GetFieldValue(Gbk(L"关键词").c_str()), CADOError);
    EXPECT_EQ(CellText(records->GetCollect(0L)), L"表情😀词");
}

TEST_P(SheetReader, RecordsReachTheLastRowOfAnyColumn)
{
    // The keyword column is longer: the URL column reads empty below its end.
    ADORecordSetPtr records = Query({MakeSheet("Sheet1", {TextColumn(0, {"网址", "u1"}), TextColumn(1, {"关键词", "k1", "k2"})})},
                              Select(L"网址"));
    ASSERT_TRUE(records);
    records->MoveNext();
    // The URL column ends after one value, but the walk has a second row because the keyword
    // column is longer.
    ASSERT_FALSE(records->IsEOF());
    EXPECT_THROW(records->GetFieldValue(Gbk(L"网址").c_str()), CADOError);
}

TEST_P(SheetReader, TitlesAreTheFirstRowHoldingAValue)
{
    ADORecordSetPtr records = Query({MakeSheet("Sheet1", {TextColumn(2, {"", "", "关键词", "k1"})})}, Select(L"关键词"));
    ASSERT_TRUE(records);
    // The title stands after two empty rows. GetRow gives the first data row as the workbook
    // application numbers it, 4, and gives 0 once the walk is at its end.
    EXPECT_EQ(records->GetRow(), 4u);  // the row the workbook application shows
    EXPECT_EQ(Texts(*records, L"关键词"), std::vector<std::string>{"k1"});
    EXPECT_EQ(records->GetRow(), 0u);
}

TEST_P(SheetReader, NumbersReadAsShortestFifteenDigitText)
{
    FixtureSheet sheet = MakeSheet("Sheet1", {TextColumn(0, {"关键词"})});
    // Each number sits in the row below the title. 1e20 is expected as "1e+20", 1/3 as fifteen
    // significant digits, and 3 with no decimal point.
    const std::vector<double> numbers = {12345678901, 0.1, 3, -2.5, 1e20, 1.0 / 3};
    for (unsigned int row = 0; row < numbers.size(); ++row)
        sheet.cells.push_back({row + 1, 0, numbers[row]});

    ADORecordSetPtr records = Query({sheet}, Select(L"关键词"));
    ASSERT_TRUE(records);
    EXPECT_EQ(Texts(*records, L"关键词"),
              (std::vector<std::string>{"12345678901", "0.1", "3", "-2.5", "1e+20", "0.333333333333333"}));
}

// A number shown as a date or a time is a date cell, with its row; other
// formats leave it a number.
TEST_P(SheetReader, DateCellsAreToldApartWithTheirRows)
{
    // The title stands in the second row, so the cells start in the third row. This is the row
    // each expected DateCell carries, 3 to 10.
    FixtureSheet sheet = MakeSheet("Sheet1", {TextColumn(0, {"", "关键词"})});
    const std::vector<FormattedNumber> cells = {
        {46006, "yyyy/m/d"},       {46006.75, "yyyy-mm-dd hh:mm"}, {46006, "[$-804]yyyy\"年\"m\"月\"d\"日\";@"},
        {0.5, "h:mm:ss"},          {46006, "0.00"},                {46006, "\"dm\"0"},
        {1, "yyyy/m/d"},           {61, "yyyy/m/d"},
    };
    // Serial 46006 under date formats reads as 2025-12-15, and 0.5 under a time format reads as
    // 12:00:00. Under "0.00" the value stays a number.
    for (unsigned int at = 0; at < cells.size(); ++at)
        sheet.cells.push_back({at + 2, 0, cells[at]});
    ADORecordSetPtr records = Query({sheet}, Select(L"关键词"));
    ASSERT_TRUE(records);
    std::vector<CellValue> values;
    for (; !records->IsEOF(); records->MoveNext())
        values.push_back(records->GetCollect(Gbk(L"关键词")));
    // FreeXL, which reads .xls, takes letters in quotes for a date's parts:
    // such a cell is refused as a date, never imported as another text.
    const CellValue quotedLetters = GetParam() == Format::Xls ? CellValue(DateCell{L"2025-12-15", 8}) : 46006.0;
    const std::vector<CellValue> expected = {
        DateCell{L"2025-12-15", 3}, DateCell{L"2025-12-15 18:00:00", 4}, DateCell{L"2025-12-15", 5},
        DateCell{L"12:00:00", 6},   46006.0, quotedLetters, DateCell{L"1900-01-01", 9}, DateCell{L"1900-03-01", 10},
    };
    // The size is checked before indexing. The per-item text comparison gives a readable failure,
    // and the final comparison also covers rows and kinds.
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(CellText(values[i]), CellText(expected[i])) << i;
    EXPECT_EQ(values, expected);
}

TEST_P(SheetReader, FindsSheet1AmongOtherSheets)
{
    // Sheet1 is found even when it is not the first sheet, and the other sheet's cells are never
    // read.
    const FixtureWorkbook book = {MakeSheet("Other", {TextColumn(0, {"关键词", "wrong"})}),
                                  MakeSheet("Sheet1", {TextColumn(0, {"关键词", "right"})})};
    ADORecordSetPtr records = Query(book, Select(L"关键词"));
    ASSERT_TRUE(records);
    EXPECT_EQ(Texts(*records, L"关键词"), std::vector<std::string>{"right"});
}

TEST_P(SheetReader, SheetNamesIgnoreTheCaseOfLetters)
{
    // The sheet is named in capitals and queried in lower case.
    ADORecordSetPtr records = Query({MakeSheet("SHEET1", {TextColumn(0, {"关键词", "k"})})}, Select(L"关键词", L"sheet1"));
    ASSERT_TRUE(records);
    EXPECT_EQ(Texts(*records, L"关键词"), std::vector<std::string>{"k"});
}

TEST_P(SheetReader, WithoutSheet1ThereIsNoRecordSet)
{
    // Without Sheet1 there is no record set, and Query returns an empty pointer.
    EXPECT_FALSE(Query({MakeSheet("Keywords", {TextColumn(0, {"关键词", "k"})})}, Select(L"关键词")));
}

TEST_P(SheetReader, WithoutTheTitleThereIsNoRecordSet)
{
    // A title that differs from the one asked for also gives no record set.
    EXPECT_FALSE(Query({MakeSheet("Sheet1", {TextColumn(0, {"关键字", "k"})})}, Select(L"关键词")));
}

TEST_P(SheetReader, OnlyTheColumnQueryIsAnswered)
{
    const FixtureWorkbook book = {MakeSheet("Sheet1", {TextColumn(0, {"关键词", "k"})})};
    // A WHERE clause and a DELETE both give no record set, and Execute reports -1. A lower-case
    // select still works, so the case of the keywords is ignored.
    EXPECT_FALSE(Query(book, Gbk(L"SELECT 关键词 FROM [Sheet1$] WHERE 1=1")));
    EXPECT_FALSE(connection_->OpenRecordset(Gbk(L"DELETE FROM [Sheet1$]").c_str()));
    EXPECT_EQ(connection_->Execute(Gbk(L"DELETE FROM [Sheet1$]").c_str()), -1);
    EXPECT_TRUE(ADORecordSetPtr(connection_->OpenRecordset(Gbk(L"select 关键词 from [Sheet1$]").c_str())));
}

TEST_P(SheetReader, FieldsAreOnlyTheSelectedColumn)
{
    ADORecordSetPtr records = Query({MakeSheet("Sheet1", {TextColumn(0, {"网址", "u"}), TextColumn(1, {"关键词", "k"})})},
                              Select(L"关键词"));
    ASSERT_TRUE(records);
    // Only the selected column is a field: the other title throws by name and index 1 throws by
    // position.
    EXPECT_THROW(records->GetFieldValue(Gbk(L"网址").c_str()), CADOError);
    EXPECT_THROW(records->GetCollect(1L), CADOError);
    records->MoveNext();
    // MoveNext at the end neither throws nor moves, and a field read there throws.
    records->MoveNext();  // past the end: nothing to move to, nothing breaks
    EXPECT_TRUE(records->IsEOF());
    EXPECT_THROW(records->GetFieldValue(Gbk(L"关键词").c_str()), CADOError);
}

// Runs every SheetReader test once per format, named through NameOf.
INSTANTIATE_TEST_SUITE_P(Formats, SheetReader,
                         ::testing::Values(Format::Xls, Format::XlsxShared, Format::XlsxInline), NameOf);

TEST(OpenXmlWriterCells, RichTextAndBooleans)
{
    TempFolder dir;
    const std::string path = dir / "book.xlsx";
    FixtureSheet sheet = MakeSheet("Sheet1", {TextColumn(0, {"关键词"})});
    // The runs of a rich-text cell are joined into one text, and booleans read as TRUE and FALSE.
    // This case needs the xlsx writer, so it is not parameterised.
    sheet.cells.push_back({1, 0, RichText{{"关", "键", "词"}}});
    sheet.cells.push_back({2, 0, true});
    sheet.cells.push_back({3, 0, false});
    WriteXlsx(path, {sheet});

    ADOConnectionPtr connection(CreateADOConnection());
    ASSERT_TRUE(connection->Open(kExcel12XmlConnection, path.c_str()));
    ADORecordSetPtr records(connection->OpenRecordset(Select(L"关键词").c_str()));
    ASSERT_TRUE(records);
    EXPECT_EQ(Texts(*records, L"关键词"), (std::vector<std::string>{Gbk(L"关键词"), "TRUE", "FALSE"}));
}

// Opening, by format and connection text.
class OpenWorkbook : public ::testing::Test {
protected:
    bool Opens(const char* connectionText, const std::string& path)
    {
        // A fresh connection per call, released on return, so attempts never share state.
        ADOConnectionPtr connection(CreateADOConnection());
        return connection->Open(connectionText, path.c_str());
    }

    const FixtureWorkbook book_ = {MakeSheet("Sheet1", {TextColumn(0, {"关键词", "k"})})};
    TempFolder dir_;
};

TEST_F(OpenWorkbook, EachConnectionTextOpensItsOwnFormatWhateverTheName)
{
    const std::string binary = dir_ / "binary.xlsx";
    const std::string xml = dir_ / "xml.xls";
    // Each file's extension names the other format: each connection text must open only its own
    // format and refuse the other.
    WriteXls(binary, book_);
    WriteXlsx(xml, book_);

    EXPECT_TRUE(Opens(kExcel8Connection, binary));
    EXPECT_FALSE(Opens(kExcel12XmlConnection, binary));
    EXPECT_FALSE(Opens(kExcel8Connection, xml));
    EXPECT_TRUE(Opens(kExcel12XmlConnection, xml));
}

TEST_F(OpenWorkbook, DamagedOrMissingFilesDoNotOpen)
{
    WriteXlsx(dir_ / "whole.xlsx", book_);
    WriteXls(dir_ / "whole.xls", book_);
    const std::string xlsx = ReadFile(dir_ / "whole.xlsx");
    const std::string xls = ReadFile(dir_ / "whole.xls");
    // The damaged forms are half an xlsx, the first 600 bytes of an xls, a text file with an xls
    // name, and an empty file. A missing file and a folder path must fail with both connection
    // texts.
    WriteFile(dir_ / "cut.xlsx", xlsx.substr(0, xlsx.size() / 2));
    WriteFile(dir_ / "cut.xls", xls.substr(0, 600));
    WriteFile(dir_ / "text.xls", "关键词\r\nk\r\n");
    WriteFile(dir_ / "empty.xlsx", "");

    for (const char* name : {"cut.xlsx", "cut.xls", "text.xls", "empty.xlsx", "missing.xls"}) {
        EXPECT_FALSE(Opens(kExcel8Connection, dir_ / name)) << name;
        EXPECT_FALSE(Opens(kExcel12XmlConnection, dir_ / name)) << name;
    }
    EXPECT_FALSE(Opens(kExcel12XmlConnection, dir_.Path()));
}

// Files that crashed or stalled the program when FreeXL read them in its
// own process: now each opens, fails or gives no record set, and the
// program lives on to read a sound workbook.
TEST_F(OpenWorkbook, DamagedBinaryWorkbooksFailWithoutHarm)
{
    WriteXls(dir_ / "whole.xls", book_);
    const std::string sound = dir_ / "whole.xls";
    // Only survival is checked for these files: each may open or fail, and no result is compared.
    const std::vector<DamagedFile> damaged = DamagedXlsFiles(ReadFile(sound), 20);
    for (const DamagedFile& file : damaged) {
        const std::string path = dir_ / (file.name + ".xls");
        WriteFile(path, file.bytes);
        ADOConnectionPtr connection(CreateADOConnection());
        if (connection->Open(kExcel8Connection, path.c_str()))
            ADORecordSetPtr(connection->OpenRecordset(Select(L"关键词").c_str()));
    }
    // These three must never give a record set, whether or not the open succeeds.
    for (const char* crasher :
         {"string-table-reads-past-its-record", "directory-name-longer-than-its-entry", "four-billion-rows"}) {
        ADOConnectionPtr connection(CreateADOConnection());
        const bool opened = connection->Open(kExcel8Connection, (dir_ / (std::string(crasher) + ".xls")).c_str());
        EXPECT_FALSE(opened && ADORecordSetPtr(connection->OpenRecordset(Select(L"关键词").c_str()))) << crasher;
    }

    // A sound workbook must still read after all the damaged ones.
    ADOConnectionPtr connection(CreateADOConnection());
    ASSERT_TRUE(connection->Open(kExcel8Connection, sound.c_str()));
    EXPECT_TRUE(ADORecordSetPtr(connection->OpenRecordset(Select(L"关键词").c_str())));
}

TEST_F(OpenWorkbook, APathBeginningWithADashIsAPath)
{
    WriteXls(dir_ / "-book.xls", book_);
    const std::filesystem::path before = std::filesystem::current_path();
    // The relative name needs the folder as the current directory. The directory is restored
    // before the check, so a failure never leaves it changed.
    std::filesystem::current_path(dir_.Path());
    // A name beginning with a dash must be opened as a file, not taken as anything else.
    const bool opened = Opens(kExcel8Connection, "-book.xls");
    std::filesystem::current_path(before);
    EXPECT_TRUE(opened);
}

TEST_F(OpenWorkbook, OtherConnectionTextsDoNotOpen)
{
    WriteXlsx(dir_ / "book.xlsx", book_);
    // A provider text other than the two known ones, and an empty text, are refused.
    EXPECT_FALSE(Opens("Provider=Microsoft.ACE.OLEDB.16.0;", dir_ / "book.xlsx"));
    EXPECT_FALSE(Opens("", dir_ / "book.xlsx"));
}

TEST_F(OpenWorkbook, PathsAreCodePageText)
{
    const std::string native = dir_ / "关键词列表.xlsx";
    WriteXlsx(native, book_);
    // The native UTF-8 name is converted to code-page bytes that differ from it. The open succeeds
    // only if the reader converts the path back.
    const std::string ansi = Gbk(codepage::Utf8ToWide(native).c_str());
    ASSERT_NE(ansi, native);

    EXPECT_TRUE(Opens(kExcel12XmlConnection, ansi));
}

TEST_F(OpenWorkbook, ReadingLeavesTheFileAsItWas)
{
    const std::string path = dir_ / "book.xlsx";
    WriteXlsx(path, book_);
    // The file is made read-only and its write time recorded, so any write during reading would
    // show up.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const auto written = std::filesystem::last_write_time(path);

    ADOConnectionPtr connection(CreateADOConnection());
    ASSERT_TRUE(connection->Open(kExcel12XmlConnection, path.c_str()));
    ADORecordSetPtr records(connection->OpenRecordset(Select(L"关键词").c_str()));
    ASSERT_TRUE(records);
    // The record set is released before its connection, and only then is the write time compared.
    records.reset();
    connection.reset();

    EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

TEST(RecordSetWithoutWorkbook, NothingOpenGivesNoRecordSet)
{
    ADOConnectionPtr connection(CreateADOConnection());
    ASSERT_TRUE(connection);
    // A connection never opened gives no record set rather than throwing.
    EXPECT_FALSE(connection->OpenRecordset(Select(L"关键词").c_str()));
}

} // namespace
