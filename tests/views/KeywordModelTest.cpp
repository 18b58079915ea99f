#include "CodePage.h"
#include "KeywordModel.h"
#include "RunOutcome.h"
#include "RankKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

std::string Gbk(const char* utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }

KeywordRow Row(int id, const char* name, const char* baidu, const char* so360, const char* natural, int type,
               const char* newmedia = "", const char* recommended = "", const char* findtime = "")
{
    KeywordRow row{};
    row.wordid = id;
    row.wordname = Gbk(name);
    CopyToField(row.infofingerprint, baidu);
    CopyToField(row.infofingerprint360, so360);
    CopyToField(row.naturalrank, Gbk(natural));
    CopyToField(row.promrank, "-1");
    CopyToField(row.findtime, findtime);
    row.wordtype = type;
    CopyToField(row.newmedia, newmedia);
    CopyToField(row.recommendmedia, recommended);
    return row;
}

// GBK orders 啊 (B0A1) before 保 (B1A3) before 词 (B4CA); ASCII before all;
// a prefix before the longer text. Natural ranks as the engine writes them.
std::vector<KeywordRow> Sample()
{
    return {
        Row(1, "词典", "b", "z", "第9", 2, "m2", "r3", "2014-05-06"),
        Row(2, "啊", "a", "y", "第10", 0, "m3", "r1", "2014-05-04"),
        Row(3, "保险", "", "x", "第1,第4", 1, "m1", "r2", "2014-05-05"),
        Row(4, "abc", "c", "", "-", 3, "", "", ""),
        Row(5, "ab", "-1", "w", "第2", 0, "-1", "-1", "-1"),
    };
}

std::vector<int> Ids(const KeywordModel& model)
{
    std::vector<int> ids;
    for (int i = 0; i < model.Count(); ++i)
        ids.push_back(model.IdAt(i));
    return ids;
}

TEST(KeywordModel, SortCodesOrderByTheirColumnInCodePageBytes)
{
    const struct {
        int code;
        std::vector<int> ids;
    } cases[] = {
        {1, {5, 4, 2, 3, 1}},  {11, {1, 3, 2, 4, 5}},  // wordname
        {2, {3, 5, 2, 1, 4}},  {12, {4, 1, 2, 5, 3}},  // Baidu fingerprint
        {3, {4, 5, 3, 2, 1}},  {13, {1, 2, 3, 5, 4}},  // 360 fingerprint
        {4, {3, 5, 1, 2, 4}},  {14, {4, 2, 1, 5, 3}},  // natural rank by number, "-" last
        {5, {4, 5, 3, 1, 2}},  {15, {2, 1, 3, 5, 4}},  // new media
        {6, {4, 5, 2, 3, 1}},  {16, {1, 3, 2, 5, 4}},  // recommended media
        {7, {4, 5, 2, 3, 1}},  {17, {1, 3, 2, 5, 4}},  // time
        {8, {2, 5, 3, 1, 4}},  {18, {4, 1, 3, 2, 5}},  // level as a number
        {9, {1, 2, 3, 4, 5}},  {10, {1, 2, 3, 4, 5}},  {-1, {1, 2, 3, 4, 5}}, {19, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        KeywordModel model;
        model.SetRows(Sample());
        model.Sort(c.code);
        EXPECT_EQ(Ids(model), c.ids) << "code " << c.code;
        EXPECT_EQ(model.SortCode(), c.code);
    }
}

TEST(RankKey, TheNumbersOfACell)
{
    const struct {
        const char* cell;
        std::vector<unsigned> numbers;
    } cases[] = {
        {"第7", {7}},       {"第3,第12", {3, 12}}, {"-", {}},      {"", {}},       {"-1", {}},
        {"第", {}},         {"第x,第5", {5}},      {"7", {}},      {"第-2", {}},   {"第07", {7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RankKey(Gbk(c.cell).c_str()).Numbers(), c.numbers) << c.cell;
}

// By the first number, then the next; no rank after every rank, by bytes.
TEST(RankKey, RanksOrderByNumberAndCellsWithoutOneLast)
{
    const struct {
        std::vector<const char*> cells;
        std::vector<const char*> ascending;
    } cases[] = {
        {{"-", "-", "第1", "第10", "第2", "第7"}, {"第1", "第2", "第7", "第10", "-", "-"}},
        {{"第10", "-1", "第1,第10", "", "第1,第4", "第1", "-", "第2,第1"},
         {"第1", "第1,第4", "第1,第10", "第2,第1", "第10", "", "-", "-1"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> cells;
        for (const char* cell : c.cells)
            cells.push_back(Gbk(cell));
        std::vector<std::string> expected;
        for (const char* cell : c.ascending)
            expected.push_back(Gbk(cell));
        std::sort(cells.begin(), cells.end(),
                  [](const std::string& a, const std::string& b) { return RankKey(a.c_str()) < RankKey(b.c_str()); });
        EXPECT_EQ(cells, expected);
    }
}

TEST(KeywordModel, CellTextsHideUncheckedResultsAndNameTheLevel)
{
    KeywordModel model;
    model.SetRows(Sample());
    const struct {
        int position;
        int column;
        std::string text;
    } cases[] = {
        {0, 0, "1"},           {4, 0, "5"},           {0, 1, Gbk("词典")},     {0, 2, "b"},
        {0, 3, "z"},           {0, 4, Gbk("第9")},           {0, 5, "m2"},           {0, 6, "r3"},
        {0, 7, "2014-05-06"},  {0, 8, Gbk("重点关键词")}, {1, 8, Gbk("普通关键词")}, {2, 8, Gbk("次重点关键词")},
        {3, 8, ""},            // level 3 has no name
        {4, 2, ""},            {4, 5, ""}, {4, 6, ""}, {4, 7, ""},  // "-1": not checked since the start
        {7, 0, "8"},           {7, 1, ""},            // beyond the rows: only the number
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.CellText(c.position, c.column), c.text) << c.position << "," << c.column;
}

// During a run a keyword shows its stored result, greyed, until the run's
// own replaces it; the result goes by id whatever the sort.
TEST(KeywordModel, ARunKeepsTheStoredResultsUntilItsOwnArrive)
{
    KeywordModel model;
    model.SetRows(Sample());
    model.Sort(11);
    model.BeginRun();
    for (int position = 0; position < model.Count(); ++position)
        EXPECT_TRUE(model.ShowsEarlierResult(position)) << position;
    EXPECT_EQ(model.CellText(0, 2), "b");  // 词典's stored results
    EXPECT_EQ(model.CellText(0, 7), "2014-05-06");

    EXPECT_TRUE(model.ApplySummary({4, "p1", "p2", Gbk("第1"), "1", "2014-05-07 10:00:00", std::string(5000, 'u')}));
    EXPECT_FALSE(model.ApplySummary({99, "x", "", "", "", "", ""}));
    const KeywordRow& row = model.At(3);  // abc under code 11
    ASSERT_EQ(row.wordid, 4);
    EXPECT_FALSE(model.ShowsEarlierResult(3));
    EXPECT_TRUE(model.ShowsEarlierResult(0));
    EXPECT_STREQ(row.infofingerprint, "p1");
    EXPECT_EQ(row.naturalrank, Gbk("第1"));
    EXPECT_EQ(model.CellText(3, 7), "2014-05-07 10:00:00");
    EXPECT_EQ(std::strlen(row.newmedia), sizeof row.newmedia - 1);  // cut to the field
    EXPECT_STREQ(row.recommendmedia, "");                            // until the next load

    model.Sort(4);  // from "-", last, to 第1: the update moved the row
    EXPECT_EQ(model.IdAt(0), 4);
}

TEST(KeywordModel, LevelsAndDeletesGoByIdAndKeepTheSortOrder)
{
    KeywordModel model;
    model.SetRows(Sample());
    model.Sort(11);
    model.SetLevel({4, 5}, 2);
    EXPECT_EQ(model.At(3).wordtype, 2);
    EXPECT_EQ(model.At(4).wordtype, 2);
    EXPECT_EQ(model.At(0).wordtype, 2);  // 词典 was 2 already

    model.Remove({3, 5, 42});
    EXPECT_EQ(Ids(model), (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(model.Contains(3));
    EXPECT_EQ(model.NamesOf({4, 3, 1}), (std::vector<std::string>{"abc", Gbk("词典")}));
    model.Resort();
    EXPECT_EQ(Ids(model), (std::vector<int>{1, 2, 4}));
}

TEST(KeywordModel, ExportRowsAreTheTitlesThenTheRowsInDisplayOrder)
{
    KeywordModel model;
    model.SetRows(Sample());
    model.Sort(1);
    const auto sheet = model.ExportRows();
    ASSERT_EQ(sheet.size(), 6u);
    EXPECT_EQ(sheet[0], (std::vector<std::string>{"编号", "关键词", "信息指纹（百度搜索）", "信息指纹（360搜索）",
                                                   "自然排名", "推广排名", "检测时间", "关键词重要级别"}));
    // A stored "-1" is no result: the cell is empty, as in the list.
    EXPECT_EQ(sheet[1], (std::vector<std::string>{"1", "ab", "", "w", "第2", "", "", "普通关键词"}));
    EXPECT_EQ(sheet[2][7], "");  // level 3
    EXPECT_EQ(sheet[5], (std::vector<std::string>{"5", "词典", "b", "z", "第9", "", "2014-05-06", "重点关键词"}));
}

} // namespace

namespace {

std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

// A keyword the last run did not check keeps its stored result, greyed, and
// its time cell says whether the run did not reach it or gave it up, across
// reloads, until the next start; the export says the same.
TEST(KeywordModel, KeywordsTheRunDidNotCheckAreMarkedUntilTheNextStart)
{
    KeywordModel model;
    model.SetRows(Sample());
    model.BeginRun();
    model.ApplySummary({2, "a", "y", Gbk("第10"), "-1", "2014-05-08", ""});
    model.MarkGivenUp(3);
    model.EndRun({1, 4}, {3, 5});  // the end's word wins over the running marks
    model.SetRows(Sample());       // the reload after the run
    const auto sheet = model.ExportRows();
    const struct {
        int id;
        const char* time;
        bool grey;
    } cases[] = {
        {1, "本次未能检测（上次 2014-05-06）", true},
        {4, "本次未能检测", true},  // never checked before either
        {3, "本次未查询（上次 2014-05-05）", true},
        {5, "本次未查询", true},
        {2, "2014-05-04", false},  // checked: the reload shows what is stored
    };
    for (const auto& c : cases) {
        int at = 0;
        while (at < model.Count() && model.IdAt(at) != c.id)
            ++at;
        ASSERT_LT(at, model.Count()) << c.id;
        EXPECT_EQ(Utf8(model.CellText(at, 7)), c.time) << c.id;
        EXPECT_EQ(Utf8(model.TimeTextOf(c.id)), c.time) << c.id;
        EXPECT_EQ(model.ShowsEarlierResult(at), c.grey) << c.id;
        EXPECT_EQ(sheet[size_t(at) + 1][6], c.time) << c.id;
        EXPECT_EQ(sheet[size_t(at) + 1][2], Utf8(model.CellText(at, 2))) << c.id << ": the kept result";
    }

    model.BeginRun();
    EXPECT_EQ(model.MarkOf(1), KeywordModel::RunMark::Pending);
    EXPECT_EQ(Utf8(model.TimeTextOf(1)), "2014-05-06");
    model.MarkGivenUp(1);
    model.MarkGivenUp(42);  // not shown: nothing to mark
    EXPECT_EQ(Utf8(model.TimeTextOf(1)), "本次未能检测（上次 2014-05-06）");
    EXPECT_FALSE(model.MarkOf(42));
}

TEST(RunOutcome, TheRunsEndCountsWhatItCheckedGaveUpAndDidNotReach)
{
    const std::string reason = Gbk("无法连接百度：连接失败");
    const std::string reason360 = Gbk("无法连接360搜索：360搜索没有返回结果页");
    const std::vector<int> three(3, 0), ten(10, 0), twenty(20, 0), many(1978, 0);
    using Ending = RunOutcome::Ending;
    const struct {
        RunOutcome outcome;
        const char* line;
    } cases[] = {
        {{Ending::Finished, 2000, {}, {}, {}}, "任务完成：已查询 2,000 个"},
        {{Ending::Finished, 1980, twenty, reason, {}}, "任务完成：已查询 1,980 个，未能检测 20 个（无法连接百度：连接失败）"},
        {{Ending::Stopped, 19, {}, {}, many}, "任务已停止：已查询 19 个，未查询 1,978 个"},
        {{Ending::Stopped, 19, three, reason, many},
         "任务已停止：已查询 19 个，未能检测 3 个（无法连接百度：连接失败），未查询 1,978 个"},
        {{Ending::Unreachable, 0, ten, reason, ten},
         "任务中止，无法连接百度：已查询 0 个，未能检测 10 个（无法连接百度：连接失败），未查询 10 个"},
        // Nothing answered for minutes before any keyword was given up.
        {{Ending::Unreachable, 0, {}, Gbk("百度已 3 分钟没有应答"), twenty},
         "任务中止，无法连接百度：已查询 0 个，未查询 20 个（百度已 3 分钟没有应答）"},
        {{Ending::Unreachable, 5, ten, reason360, ten},
         "任务中止，无法连接360搜索：已查询 5 个，未能检测 10 个（无法连接360搜索：360搜索没有返回结果页），未查询 10 个"},
        {{Ending::Unreachable, 2, ten, Gbk("360搜索响应超时"), {}},
         "任务中止，无法连接360搜索：已查询 2 个，未能检测 10 个（360搜索响应超时）"},
        // Checked, but the signed-in account could no longer store them.
        {{Ending::Stopped, 1, {}, {}, three, 2}, "任务已停止：已查询 1 个，未能保存 2 个，未查询 3 个"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(RunEndLine(c.outcome)), c.line);
    EXPECT_EQ(codepage::WideToUtf8(UnreachableNotice(cases[4].outcome, L"乙类M")),
              "查询“乙类M”已停止：无法连接百度。\n已查询 0 个，未能检测 10 个（无法连接百度：连接失败），未查询 10 个。\n"
              "本次未能检测和未查询的关键词保留上次的结果。");
    EXPECT_EQ(codepage::WideToUtf8(UnreachableNotice(cases[6].outcome, L"乙类M")),
              "查询“乙类M”已停止：无法连接360搜索。\n已查询 5 个，未能检测 10 个（无法连接360搜索：360搜索没有返回结果页），"
              "未查询 10 个。\n本次未能检测和未查询的关键词保留上次的结果。");
    EXPECT_EQ(GroupedCount(0), L"0");
    EXPECT_EQ(GroupedCount(999), L"999");
    EXPECT_EQ(GroupedCount(1234567), L"1,234,567");
}

} // namespace
