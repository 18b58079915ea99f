// A category's keyword list changed as the user changed it: what stays keeps
// its results, what others changed meanwhile keeps their change, and a
// failure changes nothing.
#include "CodePage.h"
#include "DBConnection.h"
#include "DataRecords.h"
#include "MySql.h"
#include "StackDataTest.h"
#include "WhiteSpace.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The keywords go under categories that exist.
class KeywordList : public StackDataTest {
protected:
    void Fill() override { AddCategories(120); }
};

// A category's keywords as (id, text), lowest id first.
std::vector<std::pair<int, std::string>> Keywords(CDBConnection& connection, int categoryid)
{
    std::vector<KeywordRow> rows;
    EXPECT_TRUE(connection.getKeywords(categoryid, rows));
    std::vector<std::pair<int, std::string>> keywords;
    for (const KeywordRow& row : rows)
        keywords.emplace_back(row.wordid, row.wordname);
    return keywords;
}

// The user's list, sent as the change against the stored keywords (whole,
// in the program's code page), as a dialog that showed them sends it.
bool ChangeFromStored(ScratchDatabase& db, CDBConnection& connection, int categoryid,
                      const std::vector<std::string>& lines)
{
    std::vector<std::string> shown;
    for (const auto& row : db.Rows("select wordname from word where categoryid=" + std::to_string(categoryid)))
        shown.push_back(codepage::WideToAnsi(codepage::Utf8ToWide(row[0])));
    StoredList outcome;
    const bool changed = connection.changeCategoryKeywords(categoryid, LineChange(shown, lines), outcome);
    EXPECT_EQ(outcome.overridden, std::vector<std::string>{});
    return changed;
}

// Everything stored, to compare before and after.
std::vector<std::vector<std::string>> AllRows(ScratchDatabase& db)
{
    auto rows = db.Rows("select * from word order by wordid");
    for (auto& row : db.Rows("select * from urls order by urlid"))
        rows.push_back(row);
    return rows;
}

TEST_F(KeywordList, KeptKeywordsKeepTheirResultsTheOthersGoWithTheirUrlsAndNewLinesFollowInOrder)
{
    db->Exec("insert into word(wordid, categoryid, wordname, infofingerprint, naturalrank, findtime, wordtype) values"
             "(1, 5, '种植牙', '021-64001234', '1,4', '2014-05-06 09:12:40', 2),"
             "(2, 5, 'gone', 'f', '3', '2014-05-06 09:12:40', 1),"
             "(3, 5, 'kept', NULL, '7', NULL, 1),"
             "(4, 6, 'gone', NULL, NULL, NULL, 0)");
    db->Exec("insert into urls(wordid, domain) values(1, 'a.example'), (2, 'b.example'), (3, 'c.example'),"
             "(3, 'd.example'), (4, 'e.example')");
    const auto keptBefore = db->Rows("select * from word where wordid in (1, 3) order by wordid");
    const auto urlsBefore = db->Rows("select * from urls where wordid in (1, 3, 4) order by urlid");

    CDBConnection connection;
    ASSERT_TRUE(ChangeFromStored(*db, connection, 5, {"new one", "kept", Gbk(L"种植牙"), "new two"}));
    EXPECT_EQ(db->Rows("select * from word where wordid in (1, 3) order by wordid"), keptBefore);
    EXPECT_EQ(db->Rows("select * from urls where wordid in (1, 3, 4) order by urlid"), urlsBefore);
    EXPECT_EQ(db->One("select count(*) from urls where wordid=2"), "0");
    EXPECT_EQ(db->Rows("select wordname, concat_ws(',', wordtype, naturalrank, findtime) from word "
                       "where categoryid=5 and wordid>4 order by wordid"),
              (std::vector<std::vector<std::string>>{{"new one", "0"}, {"new two", "0"}}));
    EXPECT_EQ(db->One("select group_concat(wordid) from word where categoryid<>5"), "4");
}

// Each case: the category's keywords before, the lines, which of the
// keywords stay (their places in `stored`) and which lines are added.
struct ListCase {
    const char* name;
    std::vector<std::string> stored;
    std::vector<std::string> lines;
    std::vector<size_t> kept;
    std::vector<std::string> added;
};

TEST_F(KeywordList, EachStoredKeywordAnswersOneLineOfItsTrimmedText)
{
    const std::vector<std::string> hostile(std::begin(kHostileTexts), std::end(kHostileTexts));
    std::vector<std::string> trimmedHostile;
    for (const std::string& text : hostile)
        trimmedHostile.emplace_back(TrimAnsiWhiteSpace(text));
    const std::string tooth = Gbk(L"牙");
    const ListCase cases[] = {
        {"a line twice, one row", {"a"}, {"a", "a"}, {0}, {"a"}},
        {"one line, a row twice: the older stays", {"a", "a"}, {"a"}, {0}, {}},
        {"twice and twice", {"a", "b", "a"}, {"a", "a"}, {0, 2}, {}},
        {"letter case counts", {"a"}, {"A"}, {}, {"A"}},
        {"blanks around do not count", {"a ", " a"}, {"a", " a"}, {0, 1}, {}},
        {"a line of blanks is no line", {"a", "\xA1\xA1"}, {"a"}, {0, 1}, {}},
        {"same list again", {tooth, "b"}, {"b", tooth}, {0, 1}, {}},
        {"an empty list clears", {"a", "b", "a"}, {}, {}, {}},
        {"into an empty category", {}, {"b", "a", "b"}, {}, {"b", "a", "b"}},
        {"texts that would change a statement", hostile, hostile, {0, 1, 2, 3, 4, 5}, {}},
        {"texts that would change a statement, new", {}, hostile, {}, trimmedHostile},
    };
    CDBConnection connection;
    int categoryid = 100;
    for (const ListCase& c : cases) {
        ++categoryid;
        ASSERT_TRUE(c.stored.empty() || connection.insertKeywords(categoryid, c.stored)) << c.name;
        const auto before = Keywords(connection, categoryid);
        std::vector<std::pair<int, std::string>> expected;
        for (size_t index : c.kept)
            expected.push_back(before[index]);

        ASSERT_TRUE(ChangeFromStored(*db, connection, categoryid, c.lines)) << c.name;
        auto after = Keywords(connection, categoryid);
        const int newestBefore = before.empty() ? 0 : before.back().first;
        for (const std::string& text : c.added)
            expected.emplace_back(0, text);
        for (auto& [id, text] : after)
            if (id > newestBefore)
                id = 0;  // new rows are told apart by their text and order
        EXPECT_EQ(after, expected) << c.name;
    }
}

// A line too long for its column fails the last statement, after the
// deletions and the other inserts ran.
TEST_F(KeywordList, AFailureLeavesEverythingAsItWasAndTheConnectionGoesOn)
{
    db->Exec("insert into word(wordid, categoryid, wordname, naturalrank, wordtype) values"
             "(1, 5, 'kept', '1', 2), (2, 5, 'gone', '2', 1), (3, 6, 'other', NULL, 0)");
    db->Exec("insert into urls(wordid, domain) values(1, 'a.example'), (2, 'b.example'), (3, 'c.example')");
    const auto before = AllRows(*db);
    std::vector<std::string> lines = {"kept"};
    for (int i = 0; i < 3000; ++i)
        lines.push_back(std::to_string(i) + std::string(100, 'w'));  // several statements' worth
    lines.push_back(std::string(501, 'x'));

    CDBConnection connection;
    EXPECT_THROW(ChangeFromStored(*db, connection, 5, lines), CMySQLError);
    EXPECT_EQ(AllRows(*db), before);

    ASSERT_TRUE(ChangeFromStored(*db, connection, 5, {"kept"}));
    EXPECT_EQ(db->One("select group_concat(wordid order by wordid) from word"), "1,3");
    EXPECT_EQ(db->One("select group_concat(domain order by domain) from urls"), "a.example,c.example");
}

// Another writer adds a line while an import starts, holding the category
// as every writer of its list does: the import waits for it and then keeps
// its row, instead of adding the line again.
TEST_F(KeywordList, AnImportWaitsForAnotherWriterOfTheCategory)
{
    db->Exec("start transaction");
    db->Exec("select categoryid from category where categoryid=5 for update");
    db->Exec("insert into word(wordid, categoryid, wordname) values(1, 5, 'a')");
    StoredList outcome;
    auto import = std::async(std::launch::async, [&] {
        return CDBConnection().changeCategoryKeywords(5, LineChange({}, {"a"}), outcome);
    });
    const std::string waiting = "select count(*) from information_schema.processlist where db='" + db->Name() +
                                "' and info like 'select categoryid from category where categoryid=5%'";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (import.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && db->One(waiting) == "0" &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    db->Exec("commit");
    EXPECT_TRUE(import.get());
    EXPECT_EQ(db->One("select group_concat(wordid) from word"), "1");
    EXPECT_EQ(outcome.overridden, std::vector<std::string>{}) << "both added it: no choice was overridden";
}

// More lines than one statement may carry: the server refuses a statement
// longer than its packet limit, so the list goes in parts.
TEST_F(KeywordList, AListLongerThanTheServersPacketLimitGoesInWholeAndInOrder)
{
    const size_t packetLimit = std::stoul(db->One("select @@max_allowed_packet"));
    std::string fill;
    for (int i = 0; i < 490; ++i)
        fill += Gbk(L"牙");  // three bytes each on the wire
    const size_t count = packetLimit / (3 * 490) + 1000;
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i)
        lines.push_back(std::to_string(i) + fill);

    CDBConnection connection;
    ASSERT_TRUE(ChangeFromStored(*db, connection, 5, lines));
    const std::string countText = std::to_string(count);
    const std::string outOfOrder = "select count(*) from (select cast(wordname as unsigned) as line, "
                                   "row_number() over (order by wordid) - 1 as place from word where categoryid=5) "
                                   "as t where line<>place";
    EXPECT_EQ(db->One("select count(*) from word where categoryid=5"), countText);
    EXPECT_EQ(db->One(outOfOrder), "0");

    // Again without the first line and with one more: the others stay.
    const std::string firstKept = db->One("select wordid from word where categoryid=5 order by wordid limit 1, 1");
    const std::string newestBefore = db->One("select max(wordid) from word where categoryid=5");
    lines.erase(lines.begin());
    lines.push_back(countText + fill);
    ASSERT_TRUE(ChangeFromStored(*db, connection, 5, lines));
    EXPECT_EQ(db->One("select min(wordid) from word where categoryid=5"), firstKept);
    EXPECT_EQ(db->One("select count(*) from word where categoryid=5 and wordid<=" + newestBefore),
              std::to_string(count - 1));
    EXPECT_EQ(db->One("select cast(wordname as unsigned) from word where categoryid=5 and wordid>" + newestBefore),
              countText);
}

// The dialog showed a, b, c and d; the user took b and d out and put new in.
// Meanwhile another connection added other, took c out and added a second
// d. Only what the user changed changes: other stays, c stays out; the user
// and the other both touched d, and the user's choice (none) wins.
TEST_F(KeywordList, AChangeKeepsWhatAnotherWriteChangedMeanwhile)
{
    CDBConnection connection;
    ASSERT_TRUE(connection.insertKeywords(5, {"a", "b", "c", "d"}));
    const LineChange change({"a", "b", "c", "d"}, {"a", "c", "new"});
    db->Exec("insert into word(categoryid, wordname) values(5, 'other'), (5, 'd')");
    db->Exec("delete from word where wordname='c'");
    const std::string keptId = db->One("select wordid from word where wordname='a'");

    StoredList outcome;
    ASSERT_TRUE(connection.changeCategoryKeywords(5, change, outcome));
    EXPECT_EQ(db->One("select group_concat(wordname order by wordid) from word where categoryid=5"), "a,other,new");
    EXPECT_EQ(db->One("select wordid from word where wordname='a'"), keptId);
    EXPECT_EQ(outcome.overridden, std::vector<std::string>{"d"});
}

} // namespace
