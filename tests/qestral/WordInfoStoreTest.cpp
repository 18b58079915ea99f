/*
 * Tests CWordInfoStore, which keeps keywords with named text columns and the URL rows found for
 * each keyword. Nothing can be written or read until Recreate has built the tables, and Recreate
 * empties them again; the last test runs readers on other threads while Recreate runs repeatedly.
 * Rows drains an enumerator from Urls into strings, one per field.
 */
#include "Released.h"
#include "WordInfoStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using MYSTRING_QV::CMyString;
using Column = CWordInfoStore::Column;

CMyString Gbk(const char* utf8) { return CMyString::Utf8ToAnsi(utf8); }

// A promotion row keeps its group in rankPosition, with grade 1 and no date or fingerprint.
CWordInfoStore::UrlRow PromotionRow(int group, const char* link, const char* target, const char* domain)
{
    CWordInfoStore::UrlRow row;
    row.rankPosition = group;
    row.grade = 1;
    row.baiduUrl = link;
    row.rawUrl = target;
    row.domain = domain;
    return row;
}

// A natural row is group 0 with a date and the fingerprint flag set.
CWordInfoStore::UrlRow NaturalRow(const char* link, const char* target, const char* domain, const char* date)
{
    CWordInfoStore::UrlRow row = PromotionRow(0, link, target, domain);
    row.urlTime = date;
    row.haveFingerprint = 1;
    return row;
}

std::vector<std::vector<std::string>> Rows(IEnumPtr* urls)
{
    std::vector<std::vector<std::string>> rows;
    // The enumerator is owned here and released when Rows returns.
    Released<IEnumPtr> owned(urls);
    for (urls->MoveFirst(); urls && !urls->IsEnd(); urls->MoveNext()) {
        std::vector<std::string>& row = rows.emplace_back();
        // Every field is taken as text in column order.
        for (int column = 0; column < urls->FieldCount(); ++column)
            row.push_back(urls->GetField(column));
    }
    return rows;
}

// Before Recreate, writes are dropped, a read fails and leaves its output as it was, and Urls
// gives null.
TEST(WordInfoStore, NothingBeforeTheTablesExist)
{
    CWordInfoStore store;
    store.AddKeyword(1, "kw");
    CMyString text = "untouched";
    EXPECT_FALSE(store.GetColumn(1, Column::InfoTrace, text));
    EXPECT_EQ(text, CMyString("untouched"));
    EXPECT_TRUE(store.KeywordIds().empty());
    EXPECT_EQ(store.Urls(1), nullptr);
}

TEST(WordInfoStore, TextsWithQuotesAreStoredWhole)
{
    CWordInfoStore store;
    ASSERT_TRUE(store.Recreate());
    // Quotes and statement text inside the name must be stored and read back unchanged.
    const CMyString name = Gbk("O'Brien 牙科'); DROP TABLE WORDINFO; --");
    store.AddKeyword(7, name);
    store.AddKeyword(8, "plain");
    EXPECT_EQ(store.KeywordIds(), (std::vector<int>{7, 8}));
    EXPECT_EQ(store.KeywordName(7), name);

    CMyString text;
    // Once a keyword is added its columns exist, so the read succeeds with an empty text.
    EXPECT_TRUE(store.GetColumn(7, Column::NaturalRank, text));
    EXPECT_EQ(text, CMyString("")); // not written yet
    store.SetColumn(7, Column::NaturalRank, Gbk("第'3"));
    EXPECT_TRUE(store.GetColumn(7, Column::NaturalRank, text));
    EXPECT_EQ(text, Gbk("第'3"));
    EXPECT_FALSE(store.GetColumn(99, Column::NaturalRank, text));

    const char link[] = "http://x.cn/a?b='c'";
    store.AddUrlRows(7, {PromotionRow(1, link, "http://t.cn/'", "t.cn"), NaturalRow(link, "http://n.cn/", "n.cn", "2014-3-7")});
    store.SetColumn(7, Column::SearchTime, "2014-03-07 10:11:12");
    // Natural rows come first, then the promotion groups.
    const auto rows = Rows(store.Urls(7));
    ASSERT_EQ(rows.size(), 2u);
    // Fields are keyword id, group, grade, link, target, domain, fingerprint flag, date and search
    // time; the search time was set after the rows were added, yet it appears in each row.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"7", "0", "1", link, "http://n.cn/", "n.cn", "1", "2014-3-7",
                                                 "2014-03-07 10:11:12"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"7", "1", "1", link, "http://t.cn/'", "t.cn", "", "", "2014-03-07 10:11:12"}));
    // A keyword with no URL rows gives null, not an empty enumerator.
    EXPECT_EQ(store.Urls(8), nullptr);
    // Only the natural row, the one with the fingerprint flag, is listed, as a (date, target)
    // pair.
    EXPECT_EQ(store.FingerprintUrls(7), (std::vector<std::pair<CMyString, CMyString>>{{"2014-3-7", "http://n.cn/"}}));
}

TEST(WordInfoStore, RecreateEmptiesTheTables)
{
    CWordInfoStore store;
    ASSERT_TRUE(store.Recreate());
    store.AddKeyword(1, "a");
    ASSERT_TRUE(store.Recreate());
    EXPECT_TRUE(store.KeywordIds().empty());
}

// Readers on other threads go on while the tables are replaced: each call
// meets either the old database or the new one, never a freed one.
TEST(WordInfoStore, RecreateWhileOthersRead)
{
    // Three readers call GetColumn, Urls and KeywordIds nonstop while this thread recreates the
    // tables 200 times.
    CWordInfoStore store;
    ASSERT_TRUE(store.Recreate());
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                CMyString text;
                store.GetColumn(1, Column::InfoTrace, text);
                // The temporary releases the enumerator at once, or does nothing when Urls gives
                // null.
                Released<IEnumPtr>(store.Urls(1));
                store.KeywordIds();
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(store.Recreate());
        store.AddKeyword(1, "k");
        store.AddUrlRows(1, {PromotionRow(2, "b", "r", "d")});
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    // The last round's single keyword is all that remains.
    EXPECT_EQ(store.KeywordIds(), (std::vector<int>{1}));
}

} // namespace
