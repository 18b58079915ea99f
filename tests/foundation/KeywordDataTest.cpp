// Keywords and their result URLs (tables word and urls).
#include "DBConnection.h"
#include "DataRecords.h"
#include "MediaLib.h"
#include "MySql.h"
#include "Session.h"
#include "StackDataTest.h"
#include "URLArray.h"

#include <algorithm>

namespace {

// The keyword engine's rows of one keyword, as it hands them over.
class EngineRows {
public:
    // Nine columns per row, in the order the URL save stores them: keyword id, rank position,
    // grade, listed link, raw URL, domain, fingerprint flag, URL time and find time.
    EngineRows() : rows_(new CURLArray(9)) {}
    // The holder owns the array for its whole life; Get hands out the pointer without passing
    // ownership.
    ~EngineRows() { rows_->Release(); }
    EngineRows& Add(std::initializer_list<const char*> texts)
    {
        // Returns the holder, so rows can be chained in one statement.
        rows_->AddRow(texts);
        return *this;
    }
    IEnumPtr* Get()
    {
        // Rewinds first, so the reader starts at the first row even if the array was walked
        // before.
        rows_->MoveFirst();
        return rows_;
    }

private:
    CURLArray* rows_;
};

std::vector<std::string> Names(const std::vector<KeywordRow>& rows)
{
    std::vector<std::string> names;
    for (const KeywordRow& row : rows)
        names.emplace_back(row.wordname);
    return names;
}

// The keywords go under categories that exist.
class KeywordData : public StackDataTest {
protected:
    // Category rows are made by the fixture's helper before each test; the tests below use ids 1,
    // 2, 3, 5 and 7, and 42 for a category with no keywords.
    void Fill() override { AddCategories(9); }
};

TEST_F(KeywordData, HostileNamesAreStoredByteForByteAndChangeNothingElse)
{
    // A keyword in another category, so any hostile text that reached rows outside category 7
    // would show up.
    db->Exec("insert into word(wordid, categoryid, wordname) values(100, 9, 'canary')");
    std::vector<std::string> names(std::begin(kHostileTexts), std::end(kHostileTexts));
    CDBConnection connection;
    for (const std::string& name : names)
        ASSERT_TRUE(connection.insertKeywords(7, {name})) << name;
    std::vector<KeywordRow> rows;
    ASSERT_TRUE(connection.getKeywords(7, rows));
    // Compared byte for byte and in insertion order.
    EXPECT_EQ(Names(rows), names);
    EXPECT_EQ(db->One("select group_concat(wordname) from word where categoryid<>7"), "canary");
}

TEST_F(KeywordData, KeywordsAsLongAsTheirColumnArriveWhole)
{
    // kKeywordMaxChars ASCII characters, and the same count of a two-byte code-page character. The
    // limit is counted in characters, so a limit counted in bytes would cut the second keyword.
    const std::string ascii(kKeywordMaxChars, 'k');
    std::string chinese;
    for (size_t i = 0; i < kKeywordMaxChars; ++i)
        chinese += Gbk(L"牙");
    CDBConnection connection;
    ASSERT_TRUE(connection.insertKeywords(3, {ascii, chinese}));
    std::vector<KeywordRow> rows;
    ASSERT_TRUE(connection.getKeywords(3, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].wordname, ascii);
    EXPECT_EQ(rows[1].wordname, chinese) << "500 characters, 1000 bytes";
}

TEST_F(KeywordData, AnEmptyCategoryGivesNoRows)
{
    CDBConnection connection;
    // Starts with one element, so the call must clear the vector and not just append to it.
    std::vector<KeywordRow> rows(1);
    ASSERT_TRUE(connection.getKeywords(42, rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(KeywordData, MediaTextsListRecentFingerprintPagesAndKnownMediaSitesOnce)
{
    // The media list must be loaded so that known media domains can be named with their labels.
    ASSERT_TRUE(CreateFetchMediaLib()->Load());
    // Keyword 1 has fingerprint pages from yesterday, today and thirty days ago. Keyword 2 has
    // pages without a fingerprint on two known media domains (one of them twice), one unknown
    // domain, and one fingerprint page with no time.
    db->Exec("insert into word(wordid, categoryid, wordname, naturalrank, findtime, wordtype) values"
             "(1, 5, '种植牙', '1,4', '2014-05-06 09:12:40', 2), (2, 5, '矫正', NULL, NULL, 1)");
    db->Exec("insert into urls(wordid, rankposition, grade, rawurl, domain, havefingerprint, urltime) values"
             "(1, 0, 1, 'http://p1.example/a', 'p1.example', 1, date_format(now() - interval 1 day, '%Y-%m-%d 00:00:00')),"
             "(1, 0, 2, 'http://p2.example/b', 'p2.example', 1, date_format(now(), '%Y-%m-%d 00:00:00')),"
             "(1, 0, 3, 'http://old.example/', 'old.example', 1, date_format(now() - interval 30 day, '%Y-%m-%d')),"
             "(2, 0, 1, 'http://health.sohu.com/1', 'health.sohu.com', 0, ''),"
             "(2, 0, 2, 'http://health.sohu.com/2', 'health.sohu.com', 0, ''),"
             "(2, 0, 3, 'http://news.163.com/3', 'news.163.com', 0, ''),"
             "(2, 0, 4, 'http://unknown.example/', 'unknown.example', 0, ''),"
             "(2, 0, 5, 'http://news.163.com/4', 'news.163.com', 1, '')");
    // The expected dates come from the server clock, so they agree with the now() used in the
    // rows.
    const std::string yesterday = db->One("select date_format(now() - interval 1 day, '%Y-%m-%d')");
    const std::string today = db->One("select date_format(now(), '%Y-%m-%d')");

    CDBConnection connection;
    std::vector<KeywordRow> rows;
    ASSERT_TRUE(connection.getKeywords(5, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].wordid, 1);
    EXPECT_EQ(std::string(rows[0].wordname), Gbk(L"种植牙"));
    EXPECT_EQ(std::string(rows[0].naturalrank), "1,4");
    EXPECT_EQ(rows[0].wordtype, 2);
    // Only the recent fingerprint pages are listed, each with its date and no time; the
    // thirty-day-old page is left out.
    EXPECT_EQ(std::string(rows[0].newmedia), "http://p1.example/a(" + yesterday + "),http://p2.example/b(" + today + ")");
    EXPECT_EQ(std::string(rows[0].recommendmedia), "");
    EXPECT_EQ(std::string(rows[1].newmedia), "");
    // Each known domain appears once with its label, in first-seen order. The unknown domain is
    // left out, and the fingerprint page with an empty time is not in newmedia.
    EXPECT_EQ(std::string(rows[1].recommendmedia), Gbk(L"搜狐健康 health.sohu.com,网易新闻 news.163.com"));
    // A NULL find time reads as empty text.
    EXPECT_EQ(std::string(rows[1].findtime), "");
}

TEST_F(KeywordData, AKeywordWithTooManyMediaPagesIsCutInsteadOfFailingTheLoad)
{
    db->Exec("insert into word(wordid, categoryid, wordname) values(1, 5, 'k'), (2, 5, 'other')");
    std::string values;
    // 80 of today's fingerprint pages with long non-ASCII URLs, together far longer than the
    // 4096-byte bound asserted below.
    for (int i = 0; i < 80; ++i)
        values += std::string(i ? "," : "") + "(1, 0, " + std::to_string(i) +
                  ", 'http://media.example/新闻/第" + std::to_string(i) +
                  "篇很长的报道标题', 'media.example', 1, date_format(now(), '%Y-%m-%d'))";
    db->Exec("insert into urls(wordid, rankposition, grade, rawurl, domain, havefingerprint, urltime) values" + values);
    CDBConnection connection;
    std::vector<KeywordRow> rows;
    ASSERT_TRUE(connection.getKeywords(5, rows));
    ASSERT_EQ(rows.size(), 2u);
    const std::string media = rows[0].newmedia;
    // The text is cut close to the bound but stays under it. The CharacterCut check shows that the
    // cut did not stop in the middle of a character.
    EXPECT_GT(media.size(), 4000u);
    EXPECT_LT(media.size(), 4096u);
    EXPECT_EQ(CharacterCut(media, media.size()), media.size()) << "a character was split";
    // The second keyword still loads, so the long text did not end the load.
    EXPECT_EQ(std::string(rows[1].wordname), "other");
}

TEST_F(KeywordData, CountsPerCategory)
{
    db->Exec("insert into word(categoryid, wordname) values(1, 'a'), (1, 'b'), (2, 'c')");
    const int ids[] = {1, 2, 3};
    // The -7 values show that every count is written, including the 0 for category 3, which has no
    // keywords.
    int counts[] = {-7, -7, -7};
    CDBConnection connection;
    ASSERT_TRUE(connection.getKeywordCounts(ids, 3, counts));
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 0);
}

TEST_F(KeywordData, DeletedKeywordsTakeTheirResultUrlsAlong)
{
    db->Exec("insert into word(wordid, categoryid, wordname) values(1, 1, 'a'), (2, 1, 'b'), (3, 2, 'c')");
    db->Exec("insert into urls(wordid, domain) values(1, 'a.example'), (2, 'b.example'), (3, 'c.example')");
    CDBConnection connection;
    // 4 and 9 are not stored (another program deleted them, say).
    const int deleted[] = {4, 1, 9};
    // Starts with 7, so the call must replace the list and not append to it.
    std::vector<int> gone{7};
    ASSERT_TRUE(connection.deleteKeywords(deleted, 3, gone));
    // The ids with no stored keyword come back in input order.
    EXPECT_EQ(gone, (std::vector<int>{4, 9}));
    EXPECT_EQ(db->One("select group_concat(wordid order by wordid) from word"), "2,3");
    // Keyword 1's URL went with it, and the others' URLs stay.
    EXPECT_EQ(db->One("select group_concat(domain order by domain) from urls"), "b.example,c.example");
    // Deleting category 1 removes keyword 2 and its URL, and leaves category 2's.
    ASSERT_TRUE(connection.deleteCategoryKeywords(1));
    EXPECT_EQ(db->One("select group_concat(wordid) from word"), "3");
    EXPECT_EQ(db->One("select group_concat(domain) from urls"), "c.example");
}

TEST_F(KeywordData, NothingToDeleteIsRefusedBeforeConnecting)
{
    // An empty account would make any connection fail, so getting false rather than a CMySQLError
    // shows these checks run before connecting.
    SetDbAccount("", "", "");
    CDBConnection connection;
    const int ids[] = {1};
    std::vector<int> gone;
    EXPECT_FALSE(connection.deleteKeywords(nullptr, 1, gone));
    EXPECT_FALSE(connection.deleteKeywords(ids, 0, gone));
    EXPECT_FALSE(connection.saveKeywordUrls(1, nullptr));
}

TEST_F(KeywordData, TypeAndResultsAreWritten)
{
    db->Exec("insert into word(wordid, categoryid, wordname) values(1, 1, 'a'), (2, 1, 'b')");
    CDBConnection connection;
    ASSERT_TRUE(connection.setKeywordType(1, 2));
    // Writing the value already stored still succeeds, while a missing id fails: success follows
    // whether a row matches, not whether a value changed.
    EXPECT_TRUE(connection.setKeywordType(1, 2)) << "the level it already has";
    EXPECT_FALSE(connection.setKeywordType(3, 2)) << "no keyword 3: nothing was written";
    // A comma, non-ASCII text and an apostrophe must be stored exactly as given.
    ASSERT_TRUE(connection.updateKeywordResult(1, Gbk(L"021-64001234,漕溪北路").c_str(), "it's", "1,4", "-1",
                                               "2014-05-06 09:12:40"));
    EXPECT_EQ(db->Rows("select wordtype, infofingerprint, infofingerprint360, naturalrank, promrank, findtime "
                       "from word where wordid=1")[0],
              (std::vector<std::string>{"2", "021-64001234,漕溪北路", "it's", "1,4", "-1", "2014-05-06 09:12:40"}));
    // Keyword 2 keeps type 0 and a NULL naturalrank (shown as "-"), so the writes touched keyword
    // 1 only.
    EXPECT_EQ(db->One("select concat(wordtype, ifnull(naturalrank, '-')) from word where wordid=2"), "0-");
}

TEST_F(KeywordData, SavedUrlsReplaceTheKeywordsOldOnesOnly)
{
    db->Exec("insert into word(wordid, categoryid, wordname) values(7, 1, 'a'), (8, 1, 'b')");
    db->Exec("insert into urls(wordid, domain) values(7, 'old1.example'), (7, 'old2.example'), (8, 'keep.example')");
    EngineRows rows;
    // Non-ASCII text and a trailing quote in the raw URL.
    const std::string page = "http://a.example/" + Gbk(L"新") + "'";
    // A quote inside the first link and a trailing backslash in the second must both survive as
    // values.
    rows.Add({"7", "0", "1", "http://www.baidu.com/link?url=x'y", page.c_str(), "a.example", "1", "2014-05-05",
              "2014-05-06 09:12:40"})
        .Add({"7", "2", "1", "http://www.baidu.com/baidu.php?url=\\", "http://b.example/", "b.example", "0", "", ""});
    CDBConnection connection;
    ASSERT_TRUE(connection.saveKeywordUrls(7, rows.Get()));
    EXPECT_EQ(db->Rows("select wordid, rankposition, grade, baiduurl, rawurl, domain, havefingerprint, urltime, findtime "
                       "from urls where wordid=7 order by grade, rankposition"),
              (std::vector<std::vector<std::string>>{
                  {"7", "0", "1", "http://www.baidu.com/link?url=x'y", "http://a.example/新'", "a.example",
                   "1", "2014-05-05", "2014-05-06 09:12:40"},
                  {"7", "2", "1", "http://www.baidu.com/baidu.php?url=\\", "http://b.example/", "b.example", "0", "",
                   ""}}));
    // Keyword 8's URL is untouched by the replacement.
    EXPECT_EQ(db->One("select group_concat(domain) from urls where wordid=8"), "keep.example");

    // An empty row set is accepted and clears the keyword's URLs, unlike a null pointer, which is
    // refused.
    EngineRows none;
    ASSERT_TRUE(connection.saveKeywordUrls(7, none.Get()));
    EXPECT_EQ(db->One("select count(*) from urls where wordid=7"), "0");
}

// Rows whose first column names another keyword still belong to the keyword
// saved: no keyword loses its URLs to another.
TEST_F(KeywordData, SavedUrlsGoUnderTheSavedKeywordWhateverTheRowsSay)
{
    db->Exec("insert into word(wordid, categoryid, wordname) values(7, 1, 'a'), (8, 1, 'b')");
    db->Exec("insert into urls(wordid, domain) values(7, 'old.example'), (8, 'keep.example')");
    EngineRows rows;
    // The first column says 8, is empty, and is not a number; all three rows must still be stored
    // under keyword 7.
    rows.Add({"8", "0", "1", "u1", "r1", "one.example", "0", "", ""})
        .Add({"", "0", "2", "u2", "r2", "two.example", "0", "", ""})
        .Add({"x", "0", "3", "u3", "r3", "three.example", "0", "", ""});
    ASSERT_TRUE(CDBConnection().saveKeywordUrls(7, rows.Get()));
    EXPECT_EQ(db->Rows("select wordid, group_concat(domain order by grade) from urls group by wordid order by wordid"),
              (std::vector<std::vector<std::string>>{{"7", "one.example,two.example,three.example"},
                                                     {"8", "keep.example"}}));
}

TEST_F(KeywordData, AFailedSaveKeepsTheOldUrlsAndTheHolderConnectsAgain)
{
    db->Exec("insert into word(wordid, categoryid, wordname) values(7, 1, 'a')");
    db->Exec("insert into urls(wordid, domain) values(7, 'old1.example'), (7, 'old2.example')");
    const std::string tooLong(300, 'd');  // wider than the domain column
    EngineRows rows;
    // The first row is valid, so any part of the save that stayed after the failure would show up.
    rows.Add({"7", "0", "1", "u", "r", "fine.example", "0", "", ""}).Add({"7", "0", "2", "u", "r", tooLong.c_str(), "0", "", ""});
    CDBConnection connection;
    EXPECT_THROW(connection.saveKeywordUrls(7, rows.Get()), CMySQLError);
    // Both old URLs remain and the valid new row is not kept.
    EXPECT_EQ(db->One("select group_concat(domain order by domain) from urls"), "old1.example,old2.example");

    std::vector<KeywordRow> keywords;
    // The same CDBConnection serves a new query after the thrown error.
    ASSERT_TRUE(connection.getKeywords(1, keywords));
    EXPECT_EQ(keywords.size(), 1u);
}

TEST_F(KeywordData, AResultIsStoredWholeOrNotAtAll)
{
    db->Exec("insert into word(wordid, categoryid, wordname, naturalrank) values(7, 1, 'a', 'old'), (8, 1, 'b', 'b')");
    db->Exec("insert into urls(wordid, domain) values(7, 'old.example'), (8, 'keep.example')");
    // Texts that would end the statement or the batch if they were not values.
    const KeywordFindings findings{"'; commit; end; delete from word; --", "\\'", "1,4", "-1", "2014-05-06 09:12:40"};
    EngineRows rows;
    // SQL text in the listed link must be stored as a value.
    rows.Add({"7", "0", "1", "u'; delete from urls; --", "r", "a.example", "1", "2014-05-05", ""})
        .Add({"7", "1", "2", "u", "r", "b.example", "0", "", ""});
    CDBConnection connection;
    // The summary and the URLs are written by one call.
    ASSERT_TRUE(connection.storeKeywordResult(7, findings, rows.Get()));
    EXPECT_EQ(db->Rows("select infofingerprint, infofingerprint360, naturalrank, promrank, findtime from word "
                       "where wordid=7")[0],
              (std::vector<std::string>{findings.infofingerprint, findings.infofingerprint360, "1,4", "-1",
                                        "2014-05-06 09:12:40"}));
    // The listed link is stored verbatim and keyword 8's URL is untouched.
    EXPECT_EQ(db->One("select group_concat(concat_ws(' ', wordid, domain, baiduurl) order by wordid, grade) from urls"),
              "7 a.example u'; delete from urls; --,7 b.example u,8 keep.example");

    // A row the table refuses fails the store: the summary and the URLs stay
    // as they were, and the connection goes on.
    const std::string tooLong(300, 'd');
    EngineRows refused;
    refused.Add({"7", "0", "1", "u", "r", tooLong.c_str(), "0", "", ""});
    // The new summary, rank 3, must not be written either.
    EXPECT_THROW(connection.storeKeywordResult(7, {"g", "", "3", "", ""}, refused.Get()), CMySQLError);
    EXPECT_EQ(db->One("select naturalrank from word where wordid=7"), "1,4");
    EXPECT_EQ(db->One("select count(*) from urls where wordid=7"), "2");

    // A check that found no result link leaves none of an older check's
    // beside its summary.
    ASSERT_TRUE(connection.storeKeywordResult(7, {"f", "", "2", "", ""}, nullptr));
    EXPECT_EQ(db->One("select concat(infofingerprint, naturalrank) from word where wordid=7"), "f2");
    EXPECT_EQ(db->One("select count(*) from urls where wordid=7"), "0");
    EXPECT_EQ(db->One("select count(*) from urls where wordid=8"), "1");
}

TEST_F(KeywordData, CompetitorStatisticsCountNaturalAndPromotionResultsPerDomain)
{
    // The last URL belongs to keyword 99, which does not exist.
    db->Exec("insert into word(wordid, categoryid, wordname) values(1, 1, '种植牙'), (2, 1, 'b')");
    db->Exec("insert into urls(wordid, rankposition, grade, baiduurl, rawurl, domain, urltime, findtime) values"
             "(1, 0, 1, 'bu1', 'ru1', 'a.example', '2014-05-05', 'f1'), (2, 0, 3, 'bu2', 'ru2', 'a.example', '', 'f2'),"
             "(2, 0, 4, 'bu3', 'ru3', 'b.example', '', ''), (1, 1, 1, 'bu4', 'ru4', 'c.example', '', ''),"
             "(2, 2, 1, 'bu5', 'ru5', 'c.example', '', ''), (99, 0, 1, 'orphan', 'orphan', 'a.example', '', '')");
    CDBConnection connection;
    std::vector<DomainCount> counts;
    // With true, only rows with rank position 0 are counted: a.example gets 2 (it would be 3 if
    // the row under the missing keyword counted), then b.example.
    ASSERT_TRUE(connection.getDomainCounts(true, counts));
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].domain, "a.example");
    EXPECT_EQ(counts[0].num, 2);
    EXPECT_EQ(counts[1].domain, "b.example");
    // With false, the other rows are counted: only c.example, twice.
    ASSERT_TRUE(connection.getDomainCounts(false, counts));
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].num, 2);

    std::vector<CompetitorRow> rows;
    ASSERT_TRUE(connection.getDomainRows("a.example", true, rows));
    ASSERT_EQ(rows.size(), 2u);
    // The order of the rows is not fixed, so the row is picked by its keyword id.
    const CompetitorRow& first = rows[0].wordid == "1" ? rows[0] : rows[1];
    EXPECT_EQ(first.wordname, Gbk(L"种植牙"));
    EXPECT_EQ(first.rankposition, "0");
    EXPECT_EQ(first.grade, "1");
    EXPECT_EQ(first.baiduurl, "bu1");
    EXPECT_EQ(first.rawurl, "ru1");
    EXPECT_EQ(first.domain, "a.example");
    EXPECT_EQ(first.urltime, "2014-05-05");
    EXPECT_EQ(first.findtime, "f1");
    // Quoted SQL text is taken as a domain name and matches nothing.
    ASSERT_TRUE(connection.getDomainRows("' or '1'='1", true, rows));
    EXPECT_TRUE(rows.empty());
    ASSERT_TRUE(connection.getDomainRows("c.example", false, rows));
    // Both c.example rows have a nonzero rank position, so they show up only with false.
    EXPECT_EQ(rows.size(), 2u);
}

} // namespace
