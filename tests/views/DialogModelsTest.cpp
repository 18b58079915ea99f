// What the fingerprint and group-URL dialogs compute without a window: the
// rows a category's selection checks, the selection of the checked rows,
// which reader a picked file goes to, and the keywords a list stores.
#include "CodePage.h"
#include "DataRecords.h"
#include "FingerprintSelection.h"
#include "LineListImport.h"

#include <gtest/gtest.h>

namespace {

TEST(FingerprintSelection, PresetChecksThePositionsItNames)
{
    const struct {
        std::string selection;
        std::size_t rows;
        std::vector<bool> checked;
    } cases[] = {
        {"2,5", 7, {false, true, false, false, true, false, false}},
        {"", 3, {false, false, false}},
        {" 3, x,0 ,2,99", 5, {false, true, true, false, false}},
        {",,1,,", 2, {true, false}},
        {"3", 2, {false, false}},                          // past the last row
        {"-1,4294967297,18446744073709551617", 3, {false, false, false}},
        {"1,1", 1, {true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckedRows(c.selection, c.rows), c.checked) << '"' << c.selection << '"';
}

TEST(FingerprintSelection, SavedTextJoinsCheckedPositionsWithoutBlanks)
{
    const struct {
        std::vector<bool> checked;
        std::string text;
    } cases[] = {
        {{true, false, true, false}, "1,3"},
        {{false, false}, ""},
        {{}, ""},
        {{false, true}, "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChosenSelection("", c.checked), c.text);
}

// What a colleague's tool stored and the dialog could not show, or showed
// in its own way, stays as it is where the user left its row alone.
TEST(FingerprintSelection, SavedTextKeepsTheStoredPartsOfRowsLeftAlone)
{
    const struct {
        std::string shown;
        std::vector<bool> checked;
        std::string text;
    } cases[] = {
        {"2,5", {true, false, true, false, false}, "1,3"},
        {" 02 ,9,x", {false, true, false}, "x,02,9"},      // nothing changed
        {" 02 ,9,x", {true, false, false}, "x,1,9"},       // row 2 unchecked, row 1 checked
        {"2,2", {false, true}, "2,2"},
        {"3", {false, false}, "3"},                        // past the last row
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChosenSelection(c.shown, c.checked), c.text) << '"' << c.shown << '"';
}

TEST(FingerprintSelection, LongSelectionIsCutBetweenNumbersNeverInsideOne)
{
    const std::vector<bool> all(200, true);
    const std::string text = ChosenSelection("", all);
    ASSERT_LE(text.size(), kMaxSelectionBytes);
    // Every position that is there is whole, in order, and the first ones are kept.
    const std::vector<bool> back = CheckedRows(text, all.size());
    std::size_t kept = 0;
    while (kept < back.size() && back[kept])
        ++kept;
    for (std::size_t row = kept; row < back.size(); ++row)
        EXPECT_FALSE(back[row]) << row;
    EXPECT_EQ(text, ChosenSelection("", std::vector<bool>(kept, true)));
    EXPECT_GT(kept, 60u);
    EXPECT_GT(text.size() + 1 + std::to_string(kept + 1).size(), kMaxSelectionBytes);
}

TEST(LineListImport, ExtensionDecidesTheReader)
{
    const struct {
        std::string path;
        bool keywordMode;
        LineListReader reader;
    } cases[] = {
        {"/tmp/list.txt", false, LineListReader::TextLines},
        {"/tmp/LIST.TXT", true, LineListReader::TextLines},
        {"/tmp/a.xlsx", false, LineListReader::ExcelUrls},
        {"/tmp/a.XLS", true, LineListReader::ExcelKeywords},
        {"/tmp/a.xlsx", true, LineListReader::ExcelKeywords},
        {"/tmp/a.csv", false, LineListReader::WrongType},
        {"/tmp.d/file", false, LineListReader::WrongType},
        {"a.tx", false, LineListReader::None},
        {"/tmp/readme", false, LineListReader::None},
        {"", false, LineListReader::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReaderFor(c.path, c.keywordMode), c.reader) << c.path;
}

TEST(LineListImport, EveryLineEndsInALineFeed)
{
    using MYSTRING_QV::CMyString;
    EXPECT_EQ(JoinLines({}), L"");
    EXPECT_EQ(JoinLines({CMyString("a.com"), CMyString("b.com")}), L"a.com\nb.com\n");
    // Lines are in the program's code page: "种植牙" in GBK.
    EXPECT_EQ(JoinLines({CMyString("\xD6\xD6\xD6\xB2\xD1\xC0")}), L"种植牙\n");
}

// What OK in the keyword dialog stores of a typed or imported list: only
// the lines added or changed against those shown are checked.
TEST(LineListImport, TypedKeywordsAreTrimmedLinesInGbkWithinTheirColumn)
{
    const std::wstring fits(kKeywordMaxChars, L'词');
    const std::wstring tooLong = std::wstring(kKeywordMaxChars, L'a') + L"b";
    const std::wstring tabRefused = L"“制表\t符”中的第3个字符（U+0009）是控制字符，不能保存，请修改！";
    const struct {
        const char* what;
        std::wstring shown;
        std::wstring typed;
        std::vector<std::wstring> keywords;
        std::optional<std::wstring> refusal;
    } cases[] = {
        {"trimmed, blank lines dropped", L"", L"  种植牙 \n\n \t\n\t表格词三\r\n", {L"种植牙", L"表格词三"}, std::nullopt},
        {"nothing", L"", L"\n  \n", {}, std::nullopt},
        {"as long as the column", L"", fits + L"\n短词", {fits, L"短词"}, std::nullopt},
        {"longer than the column", L"", L"短词\n" + tooLong, {},
         L"关键词“aaaaaaaaaaaaaaaaaaaa…”过长（最多500个字），请修改！"},
        {"outside GBK", L"", L"种植牙\n 表情😀词", {}, L"“表情😀词”中的字符“😀”无法保存（系统不支持该字符），请修改！"},
        {"full-width blanks trimmed, a line of them dropped", L"", L"\u3000全角空格\u3000\n\u3000\u3000\n\u00A0词\u2003",
         {L"全角空格", L"词"}, std::nullopt},
        {"a tab inside", L"", L"种植牙\n 制表\t符 ", {}, tabRefused},
        {"a character no one sees, outside GBK", L"", L"零\u200B宽", {},
         L"“零\u200B宽”中的第2个字符（U+200B）无法保存（系统不支持该字符），请修改！"},
        // A colleague's tool stored these: shown and left, they pass.
        {"a stored tab left as it was", L"种植牙\n制表\t符", L"种植牙\n制表\t符", {L"种植牙", L"制表\t符"}, std::nullopt},
        {"a stored tab left, blanks around it and a line added", L"制表\t符\n种植牙", L" 制表\t符\u3000\n种植牙\n新词",
         {L"制表\t符", L"种植牙", L"新词"}, std::nullopt},
        {"a stored over-long keyword left", tooLong, tooLong + L"\n新词", {tooLong, L"新词"}, std::nullopt},
        {"a second copy of a stored tab is added", L"制表\t符", L"制表\t符\n制表\t符", {}, tabRefused},
        {"a stored tab changed", L"制表\t符", L"制表\t符号", {},
         L"“制表\t符号”中的第3个字符（U+0009）是控制字符，不能保存，请修改！"},
    };
    for (const auto& c : cases) {
        const TypedKeywordList list = TypedKeywords(c.typed, c.shown);
        std::vector<std::wstring> keywords;
        for (const MYSTRING_QV::CMyString& keyword : list.keywords)
            keywords.push_back(codepage::AnsiToWide(keyword));
        EXPECT_EQ(keywords, c.keywords) << c.what;
        EXPECT_EQ(list.refusal, c.refusal) << c.what;
    }
}

// The group URLs: a line GBK cannot hold is refused only when the user
// added or changed it.
TEST(LineListImport, TypedLinesAreCheckedWhereTheUserChangedThem)
{
    const std::wstring refused = L"“表情😀.example”中的字符“😀”无法保存（系统不支持该字符），请修改！";
    EXPECT_EQ(TypedLinesRefusal(L"a.example\n表情😀.example\n", L"a.example"), refused);
    EXPECT_EQ(TypedLinesRefusal(L"a.example\n 表情😀.example \nb.example", L"表情😀.example\na.example"), std::nullopt);
    EXPECT_EQ(TypedLinesRefusal(L"", L"a.example"), std::nullopt);
}

} // namespace
