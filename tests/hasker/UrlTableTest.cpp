/*
 * Checks how a CUrlTable row reads back as seven texts: id, indexed flag, title, date, url,
 * keyword and rank. Insert fills id, url and keyword, SetIndexed fills flag, title and date, and
 * SetRank fills rank. Columns not yet written, and ids never inserted, read as empty texts. Text
 * with quotes or statement syntax comes back exactly as stored, and Ids lists ids in the order
 * they were inserted.
 */
#include "UrlTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MYSTRING_QV::CMyString;

// Copies a row into plain strings so whole rows compare with one EXPECT_EQ; an absent row, where
// Result is falsy, becomes an empty vector.
std::vector<std::string> Row(CUrlTable& table, int id)
{
    const auto row = table.Result(id);
    return row ? std::vector<std::string>(row->begin(), row->end()) : std::vector<std::string>{};
}

TEST(UrlTable, ColumnsNotYetWrittenReadAsEmptyTexts)
{
    auto table = CUrlTable::Create();
    ASSERT_TRUE(table);
    const CMyString keyword = CMyString::Utf8ToAnsi("种植牙");  // texts in and out are ANSI
    ASSERT_TRUE(table->Insert(7, "http://a.cn/1.html", keyword));
    EXPECT_EQ(Row(*table, 7), (std::vector<std::string>{"7", "", "", "", "http://a.cn/1.html", keyword, ""}));
    // Id 8 was never inserted, so Result is falsy and Url falls back to an empty text rather than
    // failing.
    EXPECT_FALSE(table->Result(8));
    EXPECT_EQ(std::string(table->Url(8)), "");
}

TEST(UrlTable, QuotesAndStatementTextAreStoredAsTheyAre)
{
    auto table = CUrlTable::Create();
    ASSERT_TRUE(table);
    const CMyString url("http://a.cn/?q='x'");
    const CMyString keyword("O'Brien'); DROP TABLE URLS; --");
    const CMyString title("it's \"quoted\" ' || 'x");
    ASSERT_TRUE(table->Insert(1, url, keyword));
    ASSERT_TRUE(table->SetIndexed(1, title, "2014-1-2"));
    ASSERT_TRUE(table->SetRank(1, "13"));
    EXPECT_EQ(Row(*table, 1), (std::vector<std::string>{"1", "1", title, "2014-1-2", url, keyword, "13"}));

    // SetNotIndexed sets the flag to "0", puts its text in the title column and empties the date,
    // as the three checks below show.
    ASSERT_TRUE(table->SetNotIndexed(1, "'"));
    EXPECT_EQ(Row(*table, 1)[1], "0");
    EXPECT_EQ(Row(*table, 1)[2], "'");
    EXPECT_EQ(Row(*table, 1)[3], "");
}

TEST(UrlTable, IdsComeInRowOrder)
{
    auto table = CUrlTable::Create();
    ASSERT_TRUE(table);
    for (int id : {5, 3, 9})
        table->Insert(id, "u", "k");
    // The order 5, 3, 9 follows insertion, not numeric order.
    EXPECT_EQ(table->Ids(), (std::vector<int>{5, 3, 9}));
    EXPECT_EQ(std::string(table->Keyword(3)), "k");
}

} // namespace
