// Two staff writing at the same moment, each on a connection of their own:
// the program's write and a colleague's client sending its statements by
// hand. Both writes are stored, one after the other; a write the server
// rolls back for a deadlock runs again.
#include "DBConnection.h"
#include "DBSession.h"
#include "LineChange.h"
#include "MySql.h"
#include "StackDataTest.h"

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

// The program's texts are in its code page (Gbk), the colleague's in UTF-8.
//
// Project 1 with its root category 1 and the categories 2 (twenty
// keywords), 3 and 4 (none) below it; 3 and 4 lie next to each other at the
// end of the keywords' category index. Project 1's group URL a.example,
// category 4's fingerprint 1.
class TwoWriters : public StackDataTest {
protected:
    void Fill() override
    {
        for (const char* table : {"urls", "word", "category", "project"})
            db->Exec(std::string("delete from ") + table);
        db->Exec("insert into project(projectid, projectname, groupurl) values(1, '瑞禾口腔', 'a.example')");
        db->Exec("insert into category(categoryid, projectid, categoryname, parentid, arrfingerprint) values"
                 "(1, 1, '瑞禾口腔', 0, ''), (2, 1, '种植牙', 1, ''), (3, 1, '牙齿矫正', 1, ''), "
                 "(4, 1, '成人矫正', 1, '1')");
        std::string words;
        for (int word = 1; word <= 20; ++word)
            words += (word > 1 ? ",(2, '种植牙" : "(2, '种植牙") + std::to_string(word) + "')";
        db->Exec("insert into word(categoryid, wordname) values" + words);
    }
    void Colleague(const std::vector<std::string>& statements)
    {
        for (const std::string& statement : statements)
            db->Exec(statement);
    }
};

struct TwoWrites {
    const char* name;
    std::vector<std::string> colleagueFirst;  // until it holds what it locks
    std::function<bool()> write;
    const char* waitsIn;  // the statement of the write that waits for the colleague
    std::vector<std::string> colleagueThen;  // the rest, to its commit
    const char* stored;
    const char* both;
};

LineChange Adding(std::vector<std::string> shown, const std::string& line)
{
    std::vector<std::string> edited = shown;
    edited.push_back(line);
    return LineChange(shown, edited);
}

// The colleague starts first and holds its locks; the program's write comes
// meanwhile and waits; the colleague goes on and commits, and the write
// follows. The first row is the deadlock of two imports into neighbouring
// categories: a locking read of the colleague's (empty) list locks the gap
// at the end of the index, into which the program's import inserts, and
// the colleague then inserts there too.
TEST_F(TwoWriters, BothChangesAreStoredOneAfterTheOther)
{
    const TwoWrites rows[] = {
        {"import beside a colleague's import",
         {"start transaction", "select categoryid from category where categoryid=3 for update",
          "select wordid, wordname from word where categoryid=3 order by wordid for update"},
         [] {
             StoredList overridden;
             return CDBConnection().changeCategoryKeywords(4, Adding({}, Gbk(L"成人牙齿矫正")), overridden);
         },
         "insert into word",
         {"insert into word(categoryid, wordname) values(3, '隐形矫正')", "commit"},
         "select group_concat(categoryid, wordname order by categoryid) from word where categoryid in (3, 4)",
         "3隐形矫正,4成人牙齿矫正"},
        {"import into the category a colleague imports into",
         {"start transaction", "select categoryid from category where categoryid=4 for update",
          "insert into word(categoryid, wordname) values(4, '隐形矫正')"},
         [] {
             StoredList overridden;
             return CDBConnection().changeCategoryKeywords(4, Adding({}, Gbk(L"成人牙齿矫正")), overridden);
         },
         "select categoryid from category where categoryid=4", {"commit"},
         "select group_concat(wordname order by wordid) from word where categoryid=4", "隐形矫正,成人牙齿矫正"},
        {"group URLs of the project a colleague saves",
         {"start transaction", "select projectid from project where projectid=1 for update",
          "update project set groupurl='a.example\\nb.example' where projectid=1"},
         [] {
             StoredList stored;
             return CDBConnection().changeGroupUrl(1, Adding({"a.example"}, "c.example"), stored);
         },
         "select projectid from project where projectid=1", {"commit"},
         "select replace(groupurl, '\\n', ' ') from project where projectid=1", "a.example c.example b.example"},
        {"fingerprints of the category a colleague saves",
         {"start transaction", "select categoryid from category where categoryid=4 for update",
          "update category set arrfingerprint='1,2' where categoryid=4"},
         [] {
             StoredList stored;
             return CDBSession().changeCategoryFingerprints(4, Adding({"1"}, "3"), stored);
         },
         "select categoryid from category where categoryid=4", {"commit"},
         "select arrfingerprint from category where categoryid=4", "1,2,3"},
        {"new category where a colleague adds one",
         {"start transaction", "select categoryid from category where categoryid=3 for update",
          "insert into category(projectid, categoryname, parentid, ismenu) values(1, '隐形矫正', 3, 1)"},
         [] { return CDBSession().insertCategory(1, Gbk(L"成人矫正").c_str(), 3) > 0; },
         "select categoryid from category where categoryid=3", {"commit"},
         "select group_concat(categoryname order by categoryid) from category where parentid=3",
         "隐形矫正,成人矫正"},
    };
    for (const TwoWrites& row : rows) {
        SCOPED_TRACE(row.name);
        Fill();
        Colleague(row.colleagueFirst);
        auto write = std::async(std::launch::async, row.write);
        EXPECT_TRUE(WaitUntilRunning(row.waitsIn)) << "the write does not wait for the colleague";
        try {
            Colleague(row.colleagueThen);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the colleague's write failed: " << e.what();
            db->Exec("rollback");
        }
        try {
            EXPECT_TRUE(write.get());
        } catch (const CMySQLError& e) {
            ADD_FAILURE() << "the write failed: " << e.code << " " << e.message;
        }
        EXPECT_EQ(db->One(row.stored), row.both);
    }
}

// The deadlock the other way round, and the program's import is the one the
// server rolls back, the colleague having changed more rows: the import runs
// again once the colleague is through, and both keywords are stored.
TEST_F(TwoWriters, AnImportTheServerRollsBackForADeadlockRunsAgain)
{
    Colleague({"start transaction", "update word set wordtype=1 where categoryid=2",
               "select wordid from word where categoryid=4 for update"});
    auto import = std::async(std::launch::async, [] {
        StoredList overridden;
        return CDBConnection().changeCategoryKeywords(4, Adding({}, Gbk(L"成人牙齿矫正")), overridden);
    });
    ASSERT_TRUE(WaitUntilRunning("insert into word"));
    // Closes the circle: the import holds the category and waits for the
    // colleague's gap, the colleague now waits for the category.
    Colleague({"select categoryid from category where categoryid=4 for update",
               "insert into word(categoryid, wordname) values(4, '隐形矫正')", "commit"});
    try {
        EXPECT_TRUE(import.get());
    } catch (const CMySQLError& e) {
        ADD_FAILURE() << "the import failed: " << e.code << " " << e.message;
    }
    EXPECT_EQ(db->One("select group_concat(wordname order by wordid) from word where categoryid=4"),
              "隐形矫正,成人牙齿矫正");
    EXPECT_EQ(db->One("select count(*) from word where wordtype=1"), "20");
}

} // namespace
