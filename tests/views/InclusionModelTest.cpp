// The inclusion check without widgets: cell texts, sort codes, answers,
// counts, the summary's forms and the query sheet's checks and rows.
#include "CodePage.h"
#include "InclusionCheckJobs.h"
#include "InclusionModel.h"
#include "InclusionQueryInput.h"
#include "InclusionSummary.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <locale>

namespace {

using MYSTRING_QV::CMyString;

// Converts UTF-8 source text to the code page through wide text, so expected values compare byte
// for byte with what the model stores.
std::string Gbk(const char* utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }

InclusionQueryRow Row(int id, const char* title, const char* included, const char* date, const char* url,
                      const char* keyword, const char* rank)
{
    // Only title and keyword go through the code page. The other fields are ASCII in every use and
    // are taken as written, in the order id, title, included, date, url, keyword, rank.
    return {id, Gbk(title), included, date, url, Gbk(keyword), rank};
}

// GBK orders 啊 (B0A1) before 保 (B1A3) before 词 (B4CA); ASCII before all;
// a prefix before the longer text.
std::vector<InclusionQueryRow> Sample()
{
    // The ids equal each row's place in the sheet, so a sorted id list shows the order directly.
    // The rows cover included "1", "0" and "-1", as well as the ranks "13", "3", "-" and "-1".
    return {
        Row(0, "词典", "1", "2014-05-06", "http://c.cn/", "保险", "13"),
        Row(1, "啊", "0", "", "http://a.cn/", "啊", "-"),
        Row(2, "ab", "1", "2013-01-02", "http://b.cn/x", "", "3"),
        Row(3, "abc", "-1", "-1", "http://b.cn/", "词", "-1"),
        Row(4, "保险", "1", "2014-05-06", "http://a.cn/", "保险", "3"),
    };
}

std::vector<int> Ids(const InclusionModel& model)
{
    std::vector<int> ids;
    // Positions run 0 to Count()-1 in display order, and IdAt maps each back to its row's id.
    for (int i = 0; i < model.Count(); ++i)
        ids.push_back(model.IdAt(i));
    return ids;
}

// Codes 1 to 6 sort ascending and 11 to 16 descending; 0, 7 and 17 keep the sheet order.
// Descending is not reversed ascending. For rank, code 6 gives 2 and 4 (both 3) in sheet order,
// then 0 (13), then 1 and 3 with no rank. Code 16 puts 1 and 3 first, then 0, then 2 and 4, still
// in sheet order.
TEST(InclusionModel, SortCodesOrderTextsByCodePageBytesAndRanksByNumber)
{
    const struct {
        int code;
        std::vector<int> ids;
    } cases[] = {
        {1, {2, 3, 1, 4, 0}},  {11, {0, 4, 1, 3, 2}},  // title
        {2, {3, 1, 0, 2, 4}},  {12, {0, 2, 4, 1, 3}},  // included; equal keys keep the sheet's order
        {3, {1, 3, 2, 0, 4}},  {13, {0, 4, 2, 3, 1}},  // snapshot
        {4, {1, 4, 3, 2, 0}},  {14, {0, 2, 3, 1, 4}},  // url
        {5, {2, 1, 0, 4, 3}},  {15, {3, 0, 4, 1, 2}},  // keyword
        {6, {2, 4, 0, 1, 3}},  {16, {1, 3, 0, 2, 4}},  // rank: 3, 3, 13, then none
        {0, {0, 1, 2, 3, 4}},  {7, {0, 1, 2, 3, 4}},  {17, {0, 1, 2, 3, 4}},  // sort nothing
    };
    for (const auto& c : cases) {
        // A fresh model per case keeps one sort from building on another. SortCode must return the
        // code as given, even one that sorts nothing.
        InclusionModel model;
        model.SetRows(Sample());
        model.Sort(c.code);
        EXPECT_EQ(Ids(model), c.ids) << c.code;
        EXPECT_EQ(model.SortCode(), c.code);
    }
}

// The order depends only on the rows and the code, so answers applied one
// at a time or all at once show the same list.
TEST(InclusionModel, TheOrderDoesNotDependOnHowOftenItWasSorted)
{
    InclusionModel stepwise, once;
    std::vector<InclusionQueryRow> rows;
    // The URLs repeat every seven ids, and the answers below give only two included values. Most
    // comparisons under code 12 are therefore ties.
    for (int id = 0; id < 40; ++id)
        rows.push_back({id, "", "", "", "http://x.cn/" + std::to_string(id % 7), "", ""});
    for (InclusionModel* model : {&stepwise, &once}) {
        model->SetRows(rows);
        model->Sort(12);
        model->ResetResults();
    }
    for (int id = 39; id >= 0; --id) {
        // Answers come from id 39 down. Ids divisible by 3 get included "0", the rest "1", and
        // each rank is id modulo 5.
        const InclusionResult result{id, id % 3 ? "1" : "0", "t", "", "", std::to_string(id % 5)};
        stepwise.ApplyResult(result);
        stepwise.Resort();
        once.ApplyResult(result);
    }
    once.Resort();
    // Equal lists mean ties resolve the same way whatever the arrangement each Resort started
    // from.
    EXPECT_EQ(Ids(stepwise), Ids(once));
}

// A row not checked (never asked, no answer yet, given up by the engine)
// says so, and shows no title, date or rank, whatever it holds.
TEST(InclusionModel, CellTextsHideMissingAnswersAndDashEmptyOnes)
{
    InclusionModel model;
    // Row 0 was checked and found not indexed, so its empty title, date and rank show "-". Rows
    // with included "-1" or empty show only the not-checked word, whatever the row holds.
    model.SetRows({Row(0, "", "0", "", "http://a.cn/", "词", ""), Row(1, "-1", "-1", "-1", "u", "", "-1"),
                   Row(2, "标题", "1", "2014-1-2", "http://b.cn/", "", "7"), Row(3, "", "", "", "w", "", ""),
                   Row(4, "own title", "", "", "g", "", "-")});
    const std::string notChecked = Gbk("未检测");
    const std::vector<std::vector<std::string>> expected = {
        {"1", "-", "0", "-", "http://a.cn/", Gbk("词"), "-"},
        {"2", "", notChecked, "", "u", "", ""},
        {"3", Gbk("标题"), "1", "2014-1-2", "http://b.cn/", "", "7"},
        {"4", "", notChecked, "", "w", "", ""},
        {"5", "", notChecked, "", "g", "", ""},
        {"6", "-", "", "-", "", "", "-"},  // past the rows
    };
    // Column 0 shows the position plus one, not the id; row 5 lies past the rows and still gets
    // "6" and the dashes.
    for (int row = 0; row < int(expected.size()); ++row)
        for (int column = 0; column < InclusionModel::kColumns; ++column)
            EXPECT_EQ(model.CellText(row, column), expected[size_t(row)][size_t(column)]) << row << "," << column;
}

TEST(InclusionModel, AStartBlanksEveryAnswerAndAnswersFillThemById)
{
    InclusionModel model;
    model.SetRows(Sample());
    // Sorted by URL the order is 1, 4, 3, 2, 0, so id 3 sits at position 2 and At(2) below must
    // find it by id.
    model.Sort(4);
    model.ResetResults();
    for (int position = 0; position < model.Count(); ++position) {
        for (int column : {1, 3, 6})
            EXPECT_EQ(model.CellText(position, column), "");
        EXPECT_EQ(model.CellText(position, 2), Gbk("未检测"));
    }

    // The answer's fields are id, included, title, date, keyword and rank. The rank " -1", with
    // its space, is stored as a dash, the keyword is replaced, and the URL is kept.
    EXPECT_TRUE(model.ApplyResult({3, "1", "t", "2014-05-06", Gbk("新词"), " -1"}));
    // An id that is not in the model is refused with false.
    EXPECT_FALSE(model.ApplyResult({99, "1", "t", "", "", "1"}));
    const InclusionQueryRow& row = model.At(2);
    ASSERT_EQ(row.id, 3);
    EXPECT_EQ(row.rank, "-");  // a rank of -1 is kept as a dash
    EXPECT_EQ(row.keyword, Gbk("新词"));
    EXPECT_EQ(row.url, "http://b.cn/");
    EXPECT_EQ(model.CellText(2, 6), "-");
}

// Only checked rows count as indexed or not and on the first page.
TEST(InclusionModel, CountsTheCheckedRowsByTheirAnswers)
{
    const struct {
        const char* included;
        const char* rank;
        // The fields are checked, indexed, on the first page and not checked. A rank from 1 to 10
        // counts as first page even when the row is not indexed. "11", "0" and "-" do not count,
        // and " +3" is read as 3.
        InclusionCounts counts;
    } cases[] = {
        {"1", "10", {1, 1, 1, 0}}, {"1", "11", {1, 1, 0, 0}}, {"0", "1", {1, 0, 1, 0}}, {"0", "-", {1, 0, 0, 0}},
        {"1", " +3", {1, 1, 1, 0}}, {"1", "0", {1, 1, 0, 0}},
        {"", "", {0, 0, 0, 1}}, {"-1", "-1", {0, 0, 0, 1}}, {"", "3", {0, 0, 0, 1}},  // not checked
    };
    for (const auto& c : cases) {
        InclusionModel model;
        model.SetRows({{1, "", c.included, "", "u", "", c.rank}});
        EXPECT_EQ(model.Counts(), c.counts) << c.included << " " << c.rank;
    }
}

// ␈ stands for U+0008 in the expected texts.
std::wstring Marked(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'␈')
            c = L'\b';
    return text;
}

TEST(InclusionSummary, FormsByFirstPageNotIndexedAndNotChecked)
{
    const struct {
        InclusionCounts counts;
        const wchar_t* text;
    } cases[] = {
        {{2, 1, 1, 0},
         L"  ␈总：␈2            ␈首页：␈1    50.00%            ␈收录：␈1    50.00%            ␈未收录：␈1    50.00%"},
        {{3, 3, 1, 0}, L"  ␈总：␈3            ␈首页：␈1    33.33%            ␈收录：␈3    100.00%"},
        {{3, 1, 0, 0}, L"  ␈总：␈3            ␈收录：␈1    33.33%            ␈未收录：␈2    66.67%"},
        {{3, 3, 0, 0}, L"  ␈总：␈3            ␈收录：␈3    100.00%"},
        {{7, 0, 0, 0}, L"  ␈总：␈7            ␈收录：␈0    0.00%            ␈未收录：␈7    100.00%"},
        // shares of the checked rows only
        {{2, 1, 0, 9998}, L"  ␈总：␈2            ␈收录：␈1    50.00%            ␈未收录：␈1    50.00%            ␈未检测：␈9998"},
        {{0, 0, 0, 5}, L"  ␈总：␈0            ␈未检测：␈5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InclusionSummaryText(c.counts), Marked(c.text)) << c.counts.checked << " " << c.counts.notChecked;
}

// A locale with a decimal comma, for iostreams and for Qt, changes nothing.
TEST(InclusionSummary, SharesIgnoreTheLocale)
{
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // Installs a numpunct whose decimal point is a comma as the global iostream locale; the old
    // locale is kept for restoring.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
    QLocale::setDefault(QLocale(QLocale::German));
    const std::wstring text = InclusionSummaryText({2, 1, 1, 0});
    // Both locales are restored before the expectations, so a failed check cannot leave later
    // tests on a comma locale.
    std::locale::global(before);
    QLocale::setDefault(QLocale::c());
    EXPECT_NE(text.find(L"    50.00%"), std::wstring::npos);
    EXPECT_EQ(text.find(L','), std::wstring::npos);
}

TEST(InclusionSummary, CaptionBarBoldsTheMarkedPartsAndKeepsSpaces)
{
    // Each pair of markers becomes bold tags, and each space becomes a non-breaking entity so the
    // run of spaces stays visible.
    EXPECT_EQ(CaptionBarHtml(Marked(L"  ␈收录：␈3    100.00%")),
              L"&nbsp;&nbsp;<b>收录：</b>3&nbsp;&nbsp;&nbsp;&nbsp;100.00%");
    // The three HTML special characters are escaped, so text cannot open a tag.
    EXPECT_EQ(CaptionBarHtml(L"a<b>&"), L"a&lt;b&gt;&amp;");
    // A marker pair with nothing between them leaves no empty bold tags.
    EXPECT_EQ(CaptionBarHtml(Marked(L"␈␈x")), L"x");
}

TEST(InclusionExport, RowsInOrderWithTheirInclusionInWords)
{
    // The export numbers rows 1 to 4 in the order given, not by id. Text such as "it's" and "=x"
    // passes through unchanged.
    const auto sheet = InclusionExportSheet({Row(4, "it's", "1", "2014-1-2", "=x", "词", "3"),
                                             Row(0, "", "0", "", "u", "", "-"), Row(2, "-1", "-1", "-1", "v", "", "-1"),
                                             Row(3, "", "", "", "w", "词", "")});
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(sheet[0], (std::vector<std::string>{"编号", "网址标题", "收录", "快照", "网址", "关键词", "排名"}));
    // The keyword was stored in the code page and comes out as UTF-8, like the header, and "1"
    // becomes its word for indexed.
    EXPECT_EQ(sheet[1], (std::vector<std::string>{"1", "it's", "已收录", "2014-1-2", "=x", "词", "3"}));
    EXPECT_EQ(sheet[2], (std::vector<std::string>{"2", "", "未收录", "", "u", "", "-"}));
    // no answer yet, and never asked
    EXPECT_EQ(sheet[3], (std::vector<std::string>{"3", "", "未检测", "", "v", "", ""}));
    EXPECT_EQ(sheet[4], (std::vector<std::string>{"4", "", "未检测", "", "w", "词", ""}));
}

std::vector<std::string> Lines(const std::vector<CMyString>& lines)
{
    // Converts each CMyString to std::string so the lists compare with EXPECT_EQ.
    return {lines.begin(), lines.end()};
}

TEST(InclusionQueryInput, SplitDropsEmptyPiecesAndKeepsCarriageReturns)
{
    // Lines split only on line feeds, so a carriage return stays at a line's end. A blank CRLF
    // line leaves "\r" and is kept, while a truly empty piece is dropped.
    const std::pair<std::wstring, std::vector<std::string>> cases[] = {
        {L"a\r\nb\r\n\r\n", {"a\r", "b\r", "\r"}},
        {L"\n\nx\n\ny", {"x", "y"}},
        {L"网址", {Gbk("网址")}},
    };
    for (const auto& [text, lines] : cases) {
        InclusionQueryInput input;
        EXPECT_EQ(input.ConfirmUrls(text), std::nullopt);
        EXPECT_EQ(Lines(input.urls), lines);
    }
}

TEST(InclusionQueryInput, OkChecksOfBothPages)
{
    const std::wstring kUnfitUrl = L"“http://a.cn/😀”中的字符“😀”无法保存（系统不支持该字符），请修改！";
    const struct {
        bool ranked;
        std::wstring urls;
        std::wstring keywords;
        std::optional<std::wstring> failure;
        size_t urlCount;
        size_t keywordCount;
    } cases[] = {
        {false, InclusionQueryInput::kUrlPlaceholder, L"", L"请输入网址！", 0, 0},
        {false, L"a\nb\nc", L"", std::nullopt, 3, 0},
        {false, L"", L"", std::nullopt, 0, 0},
        {false, L"http://b.cn\nhttp://a.cn/😀", L"", kUnfitUrl, 0, 0},
        {true, InclusionQueryInput::kRankedUrlPlaceholder, L"k", L"请输入网址！", 0, 0},
        {true, L"a", InclusionQueryInput::kRankedKeywordPlaceholder, L"请输入关键词！", 0, 0},
        {true, L"a\nb\nc", L"k1\nk2", L"请保持左侧词条与右侧网址一一对应", 3, 2},
        {true, L"a\nb", L"k1\n\nk2\n", std::nullopt, 2, 2},
        {true, L"http://a.cn/😀", L"k", kUnfitUrl, 0, 0},
    };
    for (const auto& c : cases) {
        InclusionQueryInput input;
        // Seeded so each case shows whether a refusal left the earlier URLs in place.
        input.urls = {CMyString("old")};
        const std::optional<std::wstring> failure =
            c.ranked ? input.ConfirmRanked(c.urls, c.keywords) : input.ConfirmUrls(c.urls);
        EXPECT_EQ(failure, c.failure) << codepage::WideToUtf8(c.urls);
        // Refusals with zero counts stop before anything is taken, so urlText is not checked for
        // them.
        if (c.failure && c.urlCount == 0) {
            EXPECT_EQ(Lines(input.urls), std::vector<std::string>{"old"});  // refused before anything was taken
            continue;
        }
        // urlText keeps the text exactly as typed, not the split lines.
        EXPECT_EQ(input.urlText, c.urls);
        EXPECT_EQ(input.urls.size(), c.urlCount);
        EXPECT_EQ(input.keywords.size(), c.keywordCount);
    }
}

TEST(InclusionQueryInput, BuildQueryRowsNumbersTheUrlsAndPairsTheirKeywords)
{
    const struct {
        std::vector<CMyString> urls;
        std::vector<CMyString> keywords;
        int hasKeywords;
        std::vector<InclusionQueryRow> rows;
    } cases[] = {
        {{"a", "b", "c"}, {}, 0, {{0, "", "", "", "a", "", ""}, {1, "", "", "", "b", "", ""}, {2, "", "", "", "c", "", ""}}},
        {{"a", "b"}, {"k", "l"}, 1, {{0, "", "", "", "a", "k", ""}, {1, "", "", "", "b", "l", ""}}},
        {{}, {"k"}, 1, {}},
        {{"a", "b"}, {"k"}, 1, {{0, "", "", "", "a", "k", ""}, {1, "", "", "", "b", "", ""}}},  // never past the keywords
    };
    for (const auto& c : cases) {
        InclusionQueryInput input;
        input.urls = c.urls;
        input.keywords = c.keywords;
        // Seeded with one row to show that new rows are appended and numbered from 0 regardless of
        // what is already there.
        std::vector<InclusionQueryRow> out = {{9, "", "", "", "kept", "", ""}};
        // Starts at -1 so the check shows that BuildQueryRows wrote it.
        int hasKeywords = -1;
        input.BuildQueryRows(&out, &hasKeywords);
        EXPECT_EQ(hasKeywords, c.hasKeywords);
        ASSERT_EQ(out.size(), c.rows.size() + 1);
        EXPECT_EQ(out[0].url, "kept");  // appended, not replaced
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(out[i + 1].id, c.rows[i].id);
            EXPECT_EQ(out[i + 1].url, c.rows[i].url);
            EXPECT_EQ(out[i + 1].keyword, c.rows[i].keyword);
            EXPECT_EQ(out[i + 1].title + out[i + 1].included + out[i + 1].rank, "");
        }
    }
}

} // namespace
