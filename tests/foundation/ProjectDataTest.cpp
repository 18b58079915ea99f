// Projects and scoring rules (tables project and rule).
#include "DBConnection.h"
#include "MySql.h"
#include "StackDataTest.h"

namespace {

using ProjectData = StackDataTest;

// Seeds nothing, so the category table starts empty and the whole-table comparison below shows
// that insertProject made exactly one category: the root row tied to the returned id, with
// parentid 0 and ismenu 1.
TEST_F(ProjectData, ANewProjectGetsItsRootCategoryInTheSameCall)
{
    CDBConnection connection;
    const int id = connection.insertProject(Gbk(L"口腔医院品牌推广").c_str());
    ASSERT_GT(id, 0);
    EXPECT_EQ(db->Rows("select projectid, categoryname, parentid, ismenu from category"),
              (std::vector<std::vector<std::string>>{{std::to_string(id), "口腔医院品牌推广", "0", "1"}}));
    // The quote in "it's" must reach the table as written, and the second insert must yield an id
    // of its own.
    const int second = connection.insertProject("it's");
    EXPECT_NE(second, id);
    std::vector<ProjectInfo> projects;
    // The test relies on getProjectInfo listing the first insert first.
    connection.getProjectInfo(projects);
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].projectid, id);
    EXPECT_EQ(projects[0].projectname, Gbk(L"口腔医院品牌推广"));
    EXPECT_EQ(projects[1].projectname, "it's");
    // A project made by insertProject has no group URLs, so groupurl reads back empty.
    EXPECT_EQ(projects[1].groupurl, "");
}

TEST_F(ProjectData, RenamingAProjectRenamesItsRootCategoryOnly)
{
    // Project 1 has a root and a child category, and project 2 a root, so the test can tell which
    // categories the rename touched.
    db->Exec("insert into project(projectid, projectname) values(1, 'old'), (2, 'other')");
    db->Exec("insert into category(categoryid, projectid, categoryname, parentid) values"
             "(1, 1, 'old', 0), (2, 1, 'child', 1), (3, 2, 'other', 0)");
    // The name looks like an SQL condition, the manager field holds a quote and the comment is a
    // lone backslash; all must be stored literally. The area is passed as Gbk and read back as
    // UTF-8.
    ASSERT_TRUE(CDBConnection().updateProject(1, "' or '1'='1", Gbk(L"上海").c_str(), "kq", "it's", "\\"));
    EXPECT_EQ(db->Rows("select projectname, area, shortword, manincharge, comment from project where projectid=1")[0],
              (std::vector<std::string>{"' or '1'='1", "上海", "kq", "it's", "\\"}));
    // Only category 1, the root of project 1 (parentid 0), takes the new name.
    EXPECT_EQ(db->Rows("select categoryname from category order by categoryid"),
              (std::vector<std::vector<std::string>>{{"' or '1'='1"}, {"child"}, {"other"}}));
    // Project 2 keeps its name, so the condition-like text did not widen the update.
    EXPECT_EQ(db->One("select projectname from project where projectid=2"), "other");
}

TEST_F(ProjectData, DeletingAProjectTakesItsCategoriesKeywordsAndUrls)
{
    db->Exec("insert into project(projectid, projectname) values(1, 'gone'), (2, 'kept')");
    db->Exec("insert into category(categoryid, projectid, categoryname, parentid) values"
             "(1, 1, 'gone', 0), (2, 1, 'child', 1), (3, 2, 'kept', 0)");
    db->Exec("insert into word(wordid, categoryid, wordname) values(1, 2, 'a'), (2, 3, 'b')");
    db->Exec("insert into urls(wordid, domain) values(1, 'a.example'), (2, 'b.example')");
    // The keyword hangs under the child category, not the root, so the delete must reach words
    // through every category of the project and then URLs through those words.
    ASSERT_TRUE(CDBConnection().deleteProject(1));
    // group_concat lists the ids left, comma-separated; each expectation is the project 2 chain
    // alone.
    EXPECT_EQ(db->One("select group_concat(projectid) from project"), "2");
    EXPECT_EQ(db->One("select group_concat(categoryid) from category"), "3");
    EXPECT_EQ(db->One("select group_concat(wordid) from word"), "2");
    EXPECT_EQ(db->One("select group_concat(domain) from urls"), "b.example");
}

TEST_F(ProjectData, GroupUrlsRoundTrip)
{
    db->Exec("insert into project(projectid, projectname) values(1, 'p')");
    CDBConnection connection;
    // An empty string comes back both for a project with no URLs and for an id with no row.
    EXPECT_EQ(connection.getGroupUrl(1), "");
    EXPECT_EQ(connection.getGroupUrl(99), "");
    // Two lines: the second carries Gbk bytes and ends in a quote.
    const std::string urls = "www.smile-dental.example\nm.smile-dental.example/" + Gbk(L"口腔") + "'";
    StoredList stored;
    // The blank line after the last one is no line.
    ASSERT_TRUE(connection.changeGroupUrl(1, LineChange({}, TextLines(urls + "\n")), stored));
    // The stored text is the lines joined by a newline, with no trailing newline.
    EXPECT_EQ(stored.text, urls);
    EXPECT_EQ(connection.getGroupUrl(1), urls);
    // For a project id with no row, changeGroupUrl throws CMySQLError rather than returning false.
    EXPECT_THROW(connection.changeGroupUrl(99, LineChange({}, {"a"}), stored), CMySQLError);
}

TEST_F(ProjectData, RulesAreAddedChangedListedAndDeleted)
{
    CDBConnection connection;
    // The rule content is an opaque string here, stored and compared byte for byte.
    const int monthly = connection.insertRule(Gbk(L"月度考核标准").c_str(), "50*5*1*5|30*3*1*3|20*2*0*2|");
    const int hostile = connection.insertRule("' or '1'='1", "it's");
    ASSERT_GT(monthly, 0);
    EXPECT_NE(hostile, monthly);
    // Only the second rule changes, and both its name and its content are replaced.
    connection.updateRule(hostile, "renamed", "40*3*1*4|35*2*1*3|25*1*0*1|");
    std::vector<RuleRecord> rules;
    connection.getRules(rules);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].ruleid, monthly);
    EXPECT_EQ(rules[0].rulename, Gbk(L"月度考核标准"));
    EXPECT_EQ(rules[0].rulecontent, "50*5*1*5|30*3*1*3|20*2*0*2|");
    EXPECT_EQ(rules[1].rulename, "renamed");
    connection.deleteRule(monthly);
    // The same vector is filled again, and a size of 1 shows that getRules replaces its contents
    // rather than appending.
    connection.getRules(rules);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].ruleid, hostile);
}

} // namespace
