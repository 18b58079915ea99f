// The demo's stored results read as a query writes them, so that the demo
// shows a user what a real search leaves behind.
#include "StackDataTest.h"

namespace {

using DemoData = StackDataTest;

TEST_F(DemoData, SearchedKeywordsHoldWhatAQueryWrites)
{
    db->LoadDemo();
    const std::string searched = " from word where findtime is not null";
    ASSERT_NE(db->One("select count(*)" + searched), "0");
    // Places of the natural results, ranks of the project's own sites, "-" for none.
    EXPECT_EQ(db->Rows("select wordname, infofingerprint" + searched +
                       " and infofingerprint not regexp '^(-|[1-9][0-9]*(,[1-9][0-9]*)*)$'"),
              std::vector<std::vector<std::string>>{});
    EXPECT_EQ(db->Rows("select wordname, naturalrank" + searched +
                       " and naturalrank not regexp '^(-|第[1-9][0-9]*(,第[1-9][0-9]*)*)$'"),
              std::vector<std::vector<std::string>>{});
    EXPECT_EQ(db->Rows("select wordname, promrank" + searched +
                       " and promrank not regexp '^(-|(顶部|右侧)第[1-9][0-9]*(,(顶部|右侧)第[1-9][0-9]*)*)$'"),
              std::vector<std::vector<std::string>>{});
}

TEST_F(DemoData, FingerprintPlacesAreTheNaturalResultsThatCarryOne)
{
    db->LoadDemo();
    EXPECT_EQ(db->Rows("select w.wordname, w.infofingerprint from word w where w.findtime is not null and "
                       "w.infofingerprint <> ifnull((select group_concat(u.grade order by u.grade) from urls u "
                       "where u.wordid = w.wordid and u.rankposition = 0 and u.havefingerprint = 1), '-')"),
              std::vector<std::vector<std::string>>{});
}

} // namespace
