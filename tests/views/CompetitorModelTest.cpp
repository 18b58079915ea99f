// The competitor view's rows and the domain list's counts, without widgets.
#include "CodePage.h"
#include "CompetitorModel.h"
#include "DomainCountModel.h"

#include <gtest/gtest.h>

namespace {

// Converts a UTF-8 literal into the code-page bytes that the models store and compare.
std::string Gbk(const char* utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }

CompetitorRow Row(const char* wordid, const char* name, const char* rankposition, const char* grade,
                  const char* findtime)
{
    return {wordid, Gbk(name), rankposition, grade, "bu", "ru", "d.example", "", findtime};
}

// GBK orders 啊 (B0A1) before 保 (B1A3) before 词 (B4CA), ASCII before all,
// a prefix before the longer text; places as text ("10" before "2"). Word 2
// ranks twice.
std::vector<CompetitorRow> Sample()
{
    return {
        Row("1", "词典", "0", "2", "2014-05-06 09:00"),
        Row("2", "啊", "3", "10", "2014-05-04 10:00"),
        Row("3", "保险", "1", "1", "2014-05-05 08:00"),
        Row("2", "啊", "2", "1", "2014-05-04 10:00"),
        Row("5", "ab", "5", "", ""),
    };
}

// Joins each row's keyword and grade as "keyword/grade", so the two rows of the same keyword can
// be told apart in the expected orders.
std::vector<std::string> Names(const CompetitorModel& model)
{
    std::vector<std::string> names;
    for (int i = 0; i < model.Count(); ++i)
        names.push_back(codepage::WideToUtf8(codepage::AnsiToWide(model.At(i).wordname)) + "/" + model.At(i).grade);
    return names;
}

// Codes 1 to 5 sort ascending on a column and the same code plus 10 sorts descending. For code 3
// (grade), the texts "", "1", "1", "10", "2" compare as bytes, so "10" comes before "2". The two
// grade-"1" ties keep their load order, 保险 before 啊, in both directions.
TEST(CompetitorModel, SortCodesOrderByTheirColumnAsCodePageBytes)
{
    const struct {
        int code;
        std::vector<std::string> shown;
    } cases[] = {
        {1, {"ab/", "啊/10", "啊/1", "保险/1", "词典/2"}},   {11, {"词典/2", "保险/1", "啊/10", "啊/1", "ab/"}},
        {4, {"ab/", "啊/10", "啊/1", "保险/1", "词典/2"}},   {14, {"词典/2", "保险/1", "啊/10", "啊/1", "ab/"}},
        {2, {"词典/2", "保险/1", "啊/1", "啊/10", "ab/"}},   {12, {"ab/", "啊/10", "啊/1", "保险/1", "词典/2"}},
        {3, {"ab/", "保险/1", "啊/1", "啊/10", "词典/2"}},   {13, {"词典/2", "啊/10", "保险/1", "啊/1", "ab/"}},
        {5, {"ab/", "啊/10", "啊/1", "保险/1", "词典/2"}},   {15, {"词典/2", "保险/1", "啊/10", "啊/1", "ab/"}},
    };
    for (const auto& c : cases) {
        CompetitorModel model;
        model.SetRows(Sample(), true);
        model.Sort(c.code);
        EXPECT_EQ(Names(model), c.shown) << c.code;
        EXPECT_EQ(model.SortCode(), c.code);
    }
}

// Every row here starts from the order of sort 13. A code that names no column must leave that
// order as it is, yet SortCode still reports the code.
TEST(CompetitorModel, CodesOfNoColumnKeepTheOrderAndAreRemembered)
{
    for (int code : {6, -1, 0, 10, 16, 20}) {
        CompetitorModel model;
        model.SetRows(Sample(), true);
        model.Sort(13);
        const std::vector<std::string> before = Names(model);
        model.Sort(code);
        EXPECT_EQ(Names(model), before) << code;
        EXPECT_EQ(model.SortCode(), code);
    }
}

// Passing false fills column 4 with 推广排名 for every row. Column 2 follows rankposition: 0 gives
// 自然排名, 1 gives 左侧, 2 gives 顶部, 3 gives 右侧, and 5 gives nothing.
TEST(CompetitorModel, CellsShowTheKindOfRankingAndTheMode)
{
    CompetitorModel model;
    model.SetRows(Sample(), false);
    const std::vector<std::vector<std::string>> expected = {
        {"1", "词典", "自然排名", "2", "推广排名", "2014-05-06 09:00"},
        {"2", "啊", "右侧", "10", "推广排名", "2014-05-04 10:00"},
        {"3", "保险", "左侧", "1", "推广排名", "2014-05-05 08:00"},
        {"4", "啊", "顶部", "1", "推广排名", "2014-05-04 10:00"},
        {"5", "ab", "", "", "推广排名", ""},  // rankposition 5 names no block
    };
    for (int row = 0; row < model.Count(); ++row)
        for (int column = 0; column < CompetitorModel::kColumns; ++column)
            EXPECT_EQ(codepage::WideToUtf8(codepage::AnsiToWide(model.CellText(row, column))),
                      expected[size_t(row)][size_t(column)])
                << row << "," << column;
    // Past the last row, column 0 still numbers the row (7 gives "8"), while the other columns
    // give empty text.
    EXPECT_EQ(model.CellText(7, 0), "8");
    EXPECT_EQ(model.CellText(7, 1), "");
    model.SetRows(Sample(), true);
    EXPECT_EQ(model.CellText(1, 4), Gbk("自然排名"));
}

// A keyword that ranks twice is two rows: the selection names rows, not
// keywords, and a new load selects none of the old ones.
TEST(CompetitorModel, IdsFollowTheirRowsAcrossSortsAndEndWithTheLoad)
{
    CompetitorModel model;
    model.SetRows(Sample(), true);
    const int twiceFirst = model.IdAt(1);
    const int twiceSecond = model.IdAt(3);
    const int dictionary = model.IdAt(0);
    EXPECT_NE(twiceFirst, twiceSecond);
    model.Sort(11);
    // NamesOf returns the names in the order the ids are given, not in the order the list shows
    // them.
    EXPECT_EQ(model.NamesOf({dictionary, twiceSecond}), (std::vector<std::string>{Gbk("词典"), Gbk("啊")}));
    EXPECT_EQ(model.NamesOf({twiceSecond, dictionary}), (std::vector<std::string>{Gbk("啊"), Gbk("词典")}));

    model.SetRows(Sample(), true);
    EXPECT_EQ(model.SortCode(), 11);  // a load keeps the sort
    EXPECT_EQ(Names(model).front(), "词典/2");
    // Ids from the previous load match none of the reloaded rows, even though the data is the
    // same.
    EXPECT_TRUE(model.NamesOf({dictionary, twiceFirst}).empty());
    const int reloaded = model.IdAt(0);
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    // Clear drops the ids of the current load as well.
    EXPECT_TRUE(model.NamesOf({reloaded}).empty());
}

// Each row reads as "domain=count", taken from columns 1 and 2.
std::vector<std::string> Domains(const DomainCountModel& model)
{
    std::vector<std::string> domains;
    for (int i = 0; i < model.Count(); ++i)
        domains.push_back(model.CellText(i, 1) + "=" + model.CellText(i, 2));
    return domains;
}

// Code 1 compares domains as bytes, so the prefix "a.exampl" comes before "a.example". Code 2
// compares counts as numbers (2, 9, 10). Codes 11 and 12 reverse these two orders.
TEST(DomainCountModel, SortCodesOrderByDomainBytesOrByCount)
{
    const std::vector<DomainCount> counts = {{"b.example", 9}, {"a.example", 10}, {"a.exampl", 2}};
    const struct {
        int code;
        std::vector<std::string> shown;
    } cases[] = {
        {1, {"a.exampl=2", "a.example=10", "b.example=9"}},
        {11, {"b.example=9", "a.example=10", "a.exampl=2"}},
        {2, {"a.exampl=2", "b.example=9", "a.example=10"}},  // numbers, not texts
        {12, {"a.example=10", "b.example=9", "a.exampl=2"}},
        {3, {"b.example=9", "a.example=10", "a.exampl=2"}},  // load order
    };
    for (const auto& c : cases) {
        DomainCountModel model;
        model.SetCounts(counts);
        model.Sort(c.code);
        EXPECT_EQ(Domains(model), c.shown) << c.code;
        EXPECT_EQ(model.SortCode(), c.code);
    }
}

TEST(DomainCountModel, ALoadKeepsTheSortAndRowsOutsideShowNothing)
{
    DomainCountModel model;
    // The sort is set before any data exists and is applied when the counts arrive.
    model.Sort(1);
    model.SetCounts({{"z.example", 1}, {"y.example", 5}});
    EXPECT_EQ(Domains(model), (std::vector<std::string>{"y.example=5", "z.example=1"}));
    // Column 0 is the 1-based row number, so row 1 shows "2".
    EXPECT_EQ(model.CellText(1, 0), "2");
    const int first = model.IdAt(0);
    EXPECT_EQ(model.DomainOf(first), "y.example");
    // Row 2 is past the two loaded counts, so its cells are empty.
    EXPECT_EQ(model.CellText(2, 0), "");
    EXPECT_EQ(model.CellText(2, 1), "");
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    model.SetCounts({{"y.example", 5}});
    // After Clear and a new load, an id from before no longer resolves, even though the same
    // domain is loaded again.
    EXPECT_EQ(model.DomainOf(first), std::nullopt) << "an id of an earlier load";
    EXPECT_EQ(model.DomainOf(model.IdAt(0)), "y.example");
}

} // namespace
