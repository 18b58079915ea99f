// Categories and fingerprints (tables category and fingerprint).
#include "DBSession.h"
#include "MySql.h"
#include "SelectionList.h"
#include "Session.h"
#include "StackDataTest.h"

namespace {

using CategoryData = StackDataTest;

TEST_F(CategoryData, TheTreeOfAProjectComesWithKeywordCounts)
{
    // The category of project 4 must not appear in project 3's tree. The NULL fingerprint list is
    // read back as an empty text.
    db->Exec("insert into category(categoryid, projectid, categoryname, parentid, ismenu, arrfingerprint) values"
             "(1, 3, '口腔医院', 0, 1, NULL), (2, 3, '种植牙', 1, 2, '1,2'), (3, 4, 'other project', 0, 1, '')");
    db->Exec("insert into word(categoryid, wordname) values(2, 'a'), (2, 'b'), (3, 'c')");
    std::vector<CategoryInfo> categories;
    // wordcount comes from the word rows of each category: 2 for category 2, 0 for the root.
    ASSERT_TRUE(CDBSession().getCategoryTree(3, categories));
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].categoryid, 1);
    EXPECT_EQ(std::string(categories[0].categoryname), Gbk(L"口腔医院"));
    EXPECT_EQ(categories[0].parentid, 0);
    EXPECT_TRUE(categories[0].ismenu);
    EXPECT_EQ(categories[0].wordcount, 0);
    EXPECT_STREQ(categories[0].arrfingerprint, "");
    EXPECT_EQ(categories[1].parentid, 1);
    // Only an ismenu value of 1 reads as a menu.
    EXPECT_FALSE(categories[1].ismenu) << "ismenu 2 is not a menu";
    EXPECT_STREQ(categories[1].arrfingerprint, "1,2");
    EXPECT_EQ(categories[1].wordcount, 2);
}

TEST_F(CategoryData, CategoriesAreAddedRenamedAndGivenFingerprints)
{
    db->Exec("insert into project(projectid, projectname) values(3, 'p')");
    CDBSession session;
    const int root = session.insertCategory(3, Gbk(L"种植牙").c_str(), 0);
    // The quote in the name must be stored literally, and a child made under a parent still gets
    // ismenu 1.
    const int child = session.insertCategory(3, "it's", root);
    ASSERT_GT(root, 0);
    EXPECT_EQ(db->Rows("select projectid, categoryname, parentid, ismenu from category where categoryid=" +
                       std::to_string(child))[0],
              (std::vector<std::string>{"3", "it's", std::to_string(root), "1"}));
    // Text shaped like an SQL condition is stored as a plain name. It must never act on the query
    // or rename other rows.
    ASSERT_TRUE(session.renameCategory(3, root, "' or '1'='1"));
    StoredList stored;
    // Adding 3 and 1 to an empty list stores them sorted as "1,3". The root's list is untouched
    // and stays NULL.
    ASSERT_TRUE(session.changeCategoryFingerprints(child, LineChange({}, {"3", "1"}), stored));
    EXPECT_EQ(stored.text, "1,3");
    EXPECT_EQ(db->Rows("select categoryname, ifnull(arrfingerprint, 'NULL') from category order by categoryid"),
              (std::vector<std::vector<std::string>>{{"' or '1'='1", "NULL"}, {"it's", "1,3"}}));
    // The category belongs to project 3, so renaming it under project 4 returns false and changes
    // nothing.
    EXPECT_FALSE(session.renameCategory(4, child, "wrong project"));
    EXPECT_EQ(db->One("select categoryname from category where categoryid=" + std::to_string(child)), "it's");
}

// The dialog showed 1 and 3 checked; the user unchecked 1 and checked 2.
// Meanwhile another connection checked 4: it stays.
TEST_F(CategoryData, AFingerprintChangeKeepsWhatAnotherWriteChoseMeanwhile)
{
    db->Exec("insert into category(categoryid, projectid, categoryname, parentid, arrfingerprint) values"
             "(1, 3, 'c', 0, '1,3')");
    // The change removes 1 and adds 2, and leaves 3 as it was.
    const LineChange change(SelectionParts("1,3"), SelectionParts("2,3"));
    // The concurrent value has a blank after a comma and an extra 4. The merge must still parse it
    // and keep 4.
    db->Exec("update category set arrfingerprint='1, 3,4' where categoryid=1");
    StoredList stored;
    ASSERT_TRUE(CDBSession().changeCategoryFingerprints(1, change, stored));
    // Starting from 1, 3, 4, the merge removes 1 and adds 2, which gives "2,3,4"; nothing chosen
    // by the other write is overridden.
    EXPECT_EQ(stored.text, "2,3,4");
    EXPECT_EQ(db->One("select arrfingerprint from category where categoryid=1"), "2,3,4");
    EXPECT_TRUE(stored.overridden.empty());
}

TEST_F(CategoryData, DeletingACategoryTakesItsSubtreeWithKeywordsAndUrls)
{
    db->Exec("insert into category(categoryid, projectid, categoryname, parentid) values"
             "(1, 3, 'root', 0), (2, 3, 'child', 1), (3, 3, 'grandchild', 2), (4, 3, 'sibling', 1)");
    db->Exec("insert into word(wordid, categoryid, wordname) values(1, 2, 'a'), (2, 3, 'b'), (3, 4, 'c')");
    db->Exec("insert into urls(wordid, domain) values(1, 'a.example'), (2, 'b.example'), (3, 'c.example')");
    // Deleting category 2 also removes its grandchild 3, the words of both, and the urls of those
    // words. The sibling 4 and its word and url stay.
    ASSERT_TRUE(CDBSession().deleteCategory(3, 2));
    EXPECT_EQ(db->One("select group_concat(categoryid order by categoryid) from category"), "1,4");
    EXPECT_EQ(db->One("select group_concat(wordid) from word"), "3");
    EXPECT_EQ(db->One("select group_concat(domain) from urls"), "c.example");
}

TEST_F(CategoryData, ParentLinksThatFormACycleEndTheDelete)
{
    db->Exec("insert into category(categoryid, projectid, categoryname, parentid) values"
             "(1, 3, 'a', 2), (2, 3, 'b', 1), (3, 3, 'c', 0)");
    // Categories 1 and 2 are each other's parent. The delete must end, remove both and still
    // report success.
    ASSERT_TRUE(CDBSession().deleteCategory(3, 1));
    EXPECT_EQ(db->One("select group_concat(categoryid) from category"), "3");
}

TEST_F(CategoryData, FingerprintsAreListedAfterSignInOnly)
{
    db->Exec("insert into fingerprint(name) values('021-64001234'), ('商务通ID:smile88')");
    std::vector<std::string> names;
    CDBSession().getFingerprints(names);
    EXPECT_EQ(names, (std::vector<std::string>{"021-64001234", Gbk(L"商务通ID:smile88")}));

    SetDbAccount("", "", "");
    // With the account cleared, the call empties the vector rather than leaving the names from the
    // earlier call.
    CDBSession().getFingerprints(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(CategoryData, WithoutTheAccountTheServerRefusesAndTheErrorIsThrown)
{
    SetDbAccount("vorn", "wrong", db->Name().c_str());
    std::vector<CategoryInfo> categories;
    // A refused sign-in surfaces as a thrown CMySQLError, not as a false return.
    EXPECT_THROW(CDBSession().getCategoryTree(3, categories), CMySQLError);
}

} // namespace
