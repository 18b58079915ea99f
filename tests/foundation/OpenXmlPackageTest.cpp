// The .xlsx reader on packages written by hand: what writers are allowed
// to do that libxlsxwriter never does, and damage.
#include "ADOConnection.h"
#include "CodePage.h"
#include "SheetFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Every part spliced with this URI binds the same namespace, whether as default or under the x:
// prefix, so the reader must match elements by namespace and not by prefix.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A package with prefixed elements, an absolute and a "../" target, rows
// and cells without references, rich and phonetic runs, inline strings and
// the other cell types. Column A is titled 关键词 (a rich shared string),
// column B 网址 (an inline string).
std::map<std::string, std::string> Package()
{
    // Sheet1 is rId7, whose target data/../worksheets/first.xml resolves to
    // xl/worksheets/first.xml; sheet1.xml belongs to Other. Shared string 0 is "plain", and string
    // 1 is the runs 关 and 键词, which make the title 关键词 only if the phonetic run guan is left out.
    return {
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/xl/workbook.xml"/>)"
         R"(</Relationships>)"},
        {"xl/workbook.xml",
         std::string(R"(<x:workbook xmlns:x=")") + kMain +
             R"(" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:sheets>)"
             R"(<x:sheet name="Other" sheetId="1" rel:id="rId1"/><x:sheet name="Sheet1" sheetId="2" rel:id="rId7"/>)"
             R"(</x:sheets></x:workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="data/../worksheets/first.xml"/>)"
         R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)"
         R"(</Relationships>)"},
        {"xl/strings.xml",
         std::string(R"(<sst xmlns=")") + kMain + R"("><si><t>plain</t></si>)"
             R"(<si><r><t>关</t></r><r><rPr><b/></rPr><t>键词</t></r><rPh sb="0" eb="1"><t>guan</t></rPh></si></sst>)"},
        {"xl/worksheets/sheet1.xml",
         std::string(R"(<worksheet xmlns=")") + kMain + R"("><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>关键词</t></is></c></row>)"
             R"(<row r="2"><c r="A2" t="inlineStr"><is><t>inline only</t></is></c></row></sheetData></worksheet>)"},
        {"xl/worksheets/first.xml",
         std::string(R"(<x:worksheet xmlns:x=")") + kMain + R"("><x:sheetData>)"
             R"(<x:row><x:c t="s"><x:v>1</x:v></x:c><x:c t="inlineStr"><x:is><x:t>网址</x:t></x:is></x:c></x:row>)"
             R"(<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="str"><x:f>A2</x:f><x:v>formula text</x:v></x:c></x:row>)"
             R"(<x:row r="5"><x:c r="A5" t="e"><x:v>#N/A</x:v></x:c><x:c t="b"><x:v>1</x:v></x:c></x:row>)"
             R"(<x:row><x:c><x:v>42</x:v></x:c><x:c t="inlineStr"><x:is><x:r><x:t>a</x:t></x:r>)"
             R"(<x:r><x:t xml:space="preserve"> </x:t></x:r><x:r><x:t>b</x:t></x:r></x:is></x:c></x:row>)"
             R"(</x:sheetData></x:worksheet>)"},
    };
}

// Open zips the parts into book.xlsx in the test's temporary folder and gives null when the
// package is refused at open time. Column reports a failed query as a single "<no record set>", so
// that case differs from an empty column.
class OpenXmlPackage : public ::testing::Test {
protected:
    ADOConnectionPtr Open(const std::map<std::string, std::string>& parts)
    {
        const std::string path = dir_ / "book.xlsx";
        WriteZip(path, {parts.begin(), parts.end()});
        ADOConnectionPtr connection(CreateADOConnection());
        // A null result means the package did not open at all, which differs from a DamagedSheet,
        // where the connection opens and only the query fails.
        if (!connection->Open(kExcel12XmlConnection, path.c_str()))
            return nullptr;
        return connection;
    }

    // The raw values of a column of Sheet1, as text; "<empty>" for none.
    static std::vector<std::wstring> Column(IADOConnection& connection, const wchar_t* title)
    {
        // The titles are Chinese, so the SQL is converted to the program's code page before it is
        // passed on.
        const std::string sql = codepage::WideToAnsi(std::wstring(L"SELECT ") + title + L" FROM [Sheet1$]");
        ADORecordSetPtr records(connection.OpenRecordset(sql.c_str()));
        if (!records)
            return {L"<no record set>"};
        std::vector<std::wstring> values;
        for (; !records->IsEOF(); records->MoveNext())
            values.push_back(CellText(records->GetCollect(0L)).value_or(L"<empty>"));
        return values;
    }

    TempFolder dir_;
};

// In first.xml, row 2 holds "plain" and a formula's stored text, rows 3 and 4 are missing and read
// as empty records, row 5 holds an error cell, which reads empty, and TRUE. Row 6 has no r, so it
// follows as row 6 and holds the number 42 and three inline runs joined as "a b".
TEST_F(OpenXmlPackage, ReadsWhatWritersMayWrite)
{
    ADOConnectionPtr connection = Open(Package());
    ASSERT_TRUE(connection);

    EXPECT_EQ(Column(*connection, L"关键词"),
              (std::vector<std::wstring>{L"plain", L"<empty>", L"<empty>", L"<empty>", L"42"}));
    EXPECT_EQ(Column(*connection, L"网址"),
              (std::vector<std::wstring>{L"formula text", L"<empty>", L"<empty>", L"TRUE", L"a b"}));
}

TEST_F(OpenXmlPackage, WorkbookWithoutSharedStringsReadsInlineText)
{
    auto parts = Package();
    // The shared strings part goes, and the new relationships keep only rId7, which now points
    // Sheet1 at sheet1.xml with its inline titles. The connection still opens although Other's
    // rId1 no longer resolves.
    parts.erase("xl/strings.xml");
    parts["xl/_rels/workbook.xml.rels"] =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(</Relationships>)";
    ADOConnectionPtr connection = Open(parts);
    ASSERT_TRUE(connection);

    EXPECT_EQ(Column(*connection, L"关键词"), std::vector<std::wstring>{L"inline only"});
}

// A tool other than the workbook application may store a formula without
// its result: the cell is no empty one, and the records keep their rows.
TEST_F(OpenXmlPackage, FormulaWithoutItsResultIsToldApart)
{
    auto parts = Package();
    // The title stands in row 2 (shared string 1). Row 3 is a formula with its cached 7, rows 4
    // and 5 are formulas with no v (the second a shared one), and row 6 is a plain 8.
    parts["xl/worksheets/first.xml"] =
        std::string(R"(<worksheet xmlns=")") + kMain + R"("><sheetData><row r="2"><c r="A2" t="s"><v>1</v></c></row>)"
        R"(<row r="3"><c r="A3"><f>3+4</f><v>7</v></c></row><row r="4"><c r="A4"><f>3+4</f></c></row>)"
        R"(<row r="5"><c r="A5" t="str"><f t="shared" si="0"/></c></row><row r="6"><c r="A6"><v>8</v></c></row>)"
        R"(</sheetData></worksheet>)";
    ADOConnectionPtr connection = Open(parts);
    ASSERT_TRUE(connection);
    ADORecordSetPtr records(connection->OpenRecordset(codepage::WideToAnsi(L"SELECT 关键词 FROM [Sheet1$]").c_str()));
    ASSERT_TRUE(records);

    // Pairing each value with GetRow makes a dropped or merged record shift the row numbers and
    // fail the comparison.
    std::vector<std::pair<unsigned int, CellValue>> read;
    for (; !records->IsEOF(); records->MoveNext())
        read.emplace_back(records->GetRow(), records->GetCollect(0L));
    EXPECT_EQ(read, (std::vector<std::pair<unsigned int, CellValue>>{
                        {3, 7.0}, {4, UncomputedFormula{}}, {5, UncomputedFormula{}}, {6, 8.0}}));
}

// name becomes the test's suffix; part is the package path that is replaced or removed.
struct Damage {
    const char* name;
    const char* part;
    std::string content;  // empty: the part is left out
};

class DamagedSheet : public OpenXmlPackage, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSheet, GivesNoRecordSet)
{
    auto parts = Package();
    if (GetParam().content.empty())
        parts.erase(GetParam().part);
    else
        parts[GetParam().part] = GetParam().content;
    ADOConnectionPtr connection = Open(parts);
    ASSERT_TRUE(connection);

    // Each damage still lets the connection open; only the query on Sheet1 must fail.
    EXPECT_EQ(Column(*connection, L"关键词"), std::vector<std::wstring>{L"<no record set>"});
}

// The rows are wrapped in a worksheet in the main namespace with no prefix.
std::string Sheet(const std::string& rows)
{
    return std::string(R"(<worksheet xmlns=")") + kMain + R"("><sheetData>)" + rows + "</sheetData></worksheet>";
}

// Row 1 titles column A with shared string 1 (关键词), so each damaged row comes second, under a
// valid title.
const std::string kTitle = R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)";

// SharedStringOutOfRange asks for index 2 of two strings (0 and 1). Row 1048577 is one past the
// sheet's 1048576 rows, XFE is one column past XFD, rows count from 1, and "2A" puts digits before
// letters. The last argument names each case after Damage::name.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSheet,
    ::testing::Values(
        Damage{"SheetPartMissing", "xl/worksheets/first.xml", ""},
        Damage{"SheetNotXml", "xl/worksheets/first.xml", "<worksheet><sheetData><row>"},
        Damage{"SharedStringsMissing", "xl/strings.xml", ""},
        Damage{"SharedStringOutOfRange", "xl/worksheets/first.xml", Sheet(kTitle + R"(<row><c t="s"><v>2</v></c></row>)")},
        Damage{"NumberNotANumber", "xl/worksheets/first.xml", Sheet(kTitle + R"(<row><c><v>12abc</v></c></row>)")},
        Damage{"UnknownCellType", "xl/worksheets/first.xml", Sheet(kTitle + R"(<row><c t="q"><v>1</v></c></row>)")},
        Damage{"RowZero", "xl/worksheets/first.xml", Sheet(kTitle + R"(<row r="0"><c><v>1</v></c></row>)")},
        Damage{"RowBeyondTheSheet", "xl/worksheets/first.xml", Sheet(kTitle + R"(<row r="1048577"/>)")},
        Damage{"ColumnBeyondTheSheet", "xl/worksheets/first.xml", Sheet(kTitle + R"(<row><c r="XFE2"><v>1</v></c></row>)")},
        Damage{"BadReference", "xl/worksheets/first.xml", Sheet(kTitle + R"(<row><c r="2A"><v>1</v></c></row>)")},
        Damage{"SheetRelationshipMissing", "xl/_rels/workbook.xml.rels", R"(<Relationships/>)"}),
    [](const auto& test) { return std::string(test.param.name); });

// Without the root relationships or the workbook part nothing opens. A root target of
// ../xl/workbook.xml resolves above the package root and is refused too, unlike data/../ inside
// xl, which stays within the package.
TEST_F(OpenXmlPackage, PackageWithoutWorkbookDoesNotOpen)
{
    auto withoutRelationships = Package();
    withoutRelationships.erase("_rels/.rels");
    EXPECT_FALSE(Open(withoutRelationships));

    auto withoutWorkbook = Package();
    withoutWorkbook.erase("xl/workbook.xml");
    EXPECT_FALSE(Open(withoutWorkbook));

    auto escaping = Package();
    escaping["_rels/.rels"] =
        R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="../xl/workbook.xml"/></Relationships>)";
    EXPECT_FALSE(Open(escaping));
}

} // namespace
