// Every data-access operation reports a failure of the server as a
// CMySQLError; none hides it behind a normal result.
#include "DBConnection.h"
#include "DBSession.h"
#include "MediaLib.h"
#include "MySql.h"
#include "Session.h"
#include "StackDataTest.h"
#include "URLArray.h"

#include <functional>

namespace {

using FailurePath = StackDataTest;

TEST_F(FailurePath, EveryOperationReportsARefusedLoginAsAMySqlError)
{
    // Only the password is changed, so every connection the operations open reaches the server and
    // is refused at login.
    MYSTRING_QV::CMyString user, password, database;
    GetDbAccount(&user, &password, &database);
    SetDbAccount(user.c_str(), "wrong", database.c_str());

    std::vector<KeywordRow> keywords;
    std::vector<DomainCount> counts;
    std::vector<CompetitorRow> competitors;
    std::vector<UserRecord> users;
    std::vector<ProjectInfo> projects;
    std::vector<RuleRecord> rules;
    std::vector<CategoryInfo> categories;
    std::vector<DepartmentRecord> departments;
    std::vector<std::string> names;
    UserRecord record{};
    const int ids[] = {1};
    std::vector<int> gone;
    int wordCounts[] = {0};
    StoredList overridden;
    StoredList stored;
    // Owned here and freed by Release at the end; nine columns to match the row added below.
    CURLArray* rows = new CURLArray(9);
    // A row set that is not null, because a null one is refused before any connection is made and
    // would never reach the server.
    rows->AddRow({"1", "0", "1", "b", "r", "d", "0", "", ""});

    // Each operation gets minimal arguments on its own CDBConnection, CDBSession or media library,
    // so each one tries the login itself.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"getKeywords", [&] { CDBConnection().getKeywords(1, keywords); }},
        {"getKeywordCounts", [&] { CDBConnection().getKeywordCounts(ids, 1, wordCounts); }},
        {"insertKeywords", [&] { CDBConnection().insertKeywords(1, {"k"}); }},
        {"changeCategoryKeywords", [&] { CDBConnection().changeCategoryKeywords(1, LineChange({}, {"k"}), overridden); }},
        {"deleteCategoryKeywords", [&] { CDBConnection().deleteCategoryKeywords(1); }},
        {"deleteKeywords", [&] { CDBConnection().deleteKeywords(ids, 1, gone); }},
        {"setKeywordType", [&] { CDBConnection().setKeywordType(1, 2); }},
        {"updateKeywordResult", [&] { CDBConnection().updateKeywordResult(1, "", "", "", "", ""); }},
        {"saveKeywordUrls", [&] { CDBConnection().saveKeywordUrls(1, rows); }},
        {"getDomainCounts", [&] { CDBConnection().getDomainCounts(true, counts); }},
        {"getDomainRows", [&] { CDBConnection().getDomainRows("d", true, competitors); }},
        {"getUserByLogin", [&] { CDBConnection().getUserByLogin("u", "p", &record); }},
        {"insertUser", [&] { CDBConnection().insertUser(record); }},
        {"updateUser", [&] { CDBConnection().updateUser(record, record); }},
        {"deleteUser", [&] { CDBConnection().deleteUser("u"); }},
        {"changeUserPassword", [&] { CDBConnection().changeUserPassword("u", "p", "q"); }},
        {"getUsersByDeptID", [&] { CDBConnection().getUsersByDeptID(1, users); }},
        {"getProjectInfo", [&] { CDBConnection().getProjectInfo(projects); }},
        {"insertProject", [&] { CDBConnection().insertProject("p"); }},
        {"deleteProject", [&] { CDBConnection().deleteProject(1); }},
        {"updateProject", [&] { CDBConnection().updateProject(1, "p", "", "", "", ""); }},
        {"getGroupUrl", [&] { CDBConnection().getGroupUrl(1); }},
        {"changeGroupUrl", [&] { CDBConnection().changeGroupUrl(1, LineChange({}, {"u"}), stored); }},
        {"insertRule", [&] { CDBConnection().insertRule("r", "c"); }},
        {"deleteRule", [&] { CDBConnection().deleteRule(1); }},
        {"updateRule", [&] { CDBConnection().updateRule(1, "r", "c"); }},
        {"getRules", [&] { CDBConnection().getRules(rules); }},
        {"getCategoryTree", [&] { CDBSession().getCategoryTree(1, categories); }},
        {"insertCategory", [&] { CDBSession().insertCategory(1, "c", 0); }},
        {"renameCategory", [&] { CDBSession().renameCategory(1, 1, "c"); }},
        {"changeCategoryFingerprints", [&] { CDBSession().changeCategoryFingerprints(1, LineChange({}, {"1"}), stored); }},
        {"deleteCategory", [&] { CDBSession().deleteCategory(1, 1); }},
        {"getFingerprints", [&] { CDBSession().getFingerprints(names); }},
        {"getDepartment", [&] { CDBSession().getDepartment(departments); }},
        {"insertDepartment", [&] { CDBSession().insertDepartment("d", 0); }},
        {"renameDepartment", [&] { CDBSession().renameDepartment(1, "d"); }},
        {"deleteDepartment", [&] { CDBSession().deleteDepartment(1); }},
        {"Load", [&] { CreateFetchMediaLib()->Load(); }},
    };
    // An operation that returns normally, whatever it returns, counts as hiding the failure. An
    // exception other than CMySQLError escapes the loop and fails the test.
    for (const auto& [name, operation] : operations) {
        try {
            operation();
            ADD_FAILURE() << name << " did not report the failure";
        } catch (const CMySQLError& e) {
            // Every operation must carry the server's code for the refused login, not a later or
            // different error, so the message can be traced to its operation.
            EXPECT_EQ(e.code, 1045) << name << ": " << e.message;
        }
    }
    // Freed after the loop, once saveKeywordUrls is done with the rows.
    rows->Release();
}

// A save of a record that was deleted meanwhile fails; the same save of a
// record that is there succeeds, also when it changes no value.
TEST_F(FailurePath, ASaveOfARecordThatIsGoneFails)
{
    // One row in each table the saves touch, each with id 1. Id 2 exists in none of them, so the
    // same save with 2 targets a record that is gone.
    db->Exec("insert into user(userid, pwd, realname, departmentid) values('zhangli', 'p', 'z', 1)");
    db->Exec("insert into department(ID, departmentname, parentid) values(1, 'd', 0)");
    db->Exec("insert into project(projectid, projectname, groupurl) values(1, 'p', 'u')");
    db->Exec("insert into category(categoryid, projectid, categoryname, parentid, arrfingerprint) values"
             "(1, 1, 'p', 0, '1')");
    db->Exec("insert into rule(ruleid, rulename, rulecontent) values(1, 'r', 'c')");
    UserRecord user{};
    CopyToField(user.userid, "zhangli");
    CopyToField(user.realname, "z");
    user.departmentid = 1;
    // Identical to user except for a userid that has no row.
    UserRecord gone = user;
    CopyToField(gone.userid, "nobody");
    // Each save as it stands, on the row that is there and on one that is not.
    const struct {
        const char* name;
        // Void operations can report a failure only by throwing, so their lambdas return true
        // whenever the call comes back.
        std::function<bool(int id)> save;  // false or a CMySQLError: failed
    } saves[] = {
        {"updateUser", [&](int id) {
             // The name edited back to what is stored: the update matches the
             // row and changes none of its values.
             const UserRecord& edited = id == 1 ? user : gone;
             // The shown record differs in realname, while edited matches the stored row exactly.
             // The save must succeed on the row that is there even though no value changes.
             UserRecord shown = edited;
             CopyToField(shown.realname, "y");
             CDBConnection().updateUser(shown, edited);
             return true;
         }},
        {"renameDepartment", [](int id) { CDBSession().renameDepartment(id, "d"); return true; }},
        {"updateProject", [](int id) { return CDBConnection().updateProject(id, "p", "", "", "", ""); }},
        {"changeGroupUrl", [](int id) {
             StoredList stored;
             // The same single line on both sides of the change, which is what project 1 stores,
             // so the save finds the record but changes nothing.
             return CDBConnection().changeGroupUrl(id, LineChange({"u"}, {"u"}), stored);
         }},
        {"updateRule", [](int id) { CDBConnection().updateRule(id, "r", "c"); return true; }},
        {"renameCategory", [](int id) { return CDBSession().renameCategory(1, id, "p"); }},
        {"changeCategoryFingerprints", [](int id) {
             StoredList stored;
             return CDBSession().changeCategoryFingerprints(id, LineChange({"1"}, {"1"}), stored);
         }},
    };
    // Folds both ways of failing into false, so every save is checked the same way.
    auto saved = [](const std::function<bool(int)>& save, int id) {
        try {
            return save(id);
        } catch (const CMySQLError&) {
            return false;
        }
    };
    for (const auto& [name, save] : saves) {
        // Id 1 must succeed although the save changes nothing, and id 2 must fail although the
        // statement would run without an error.
        EXPECT_TRUE(saved(save, 1)) << name << " of an unchanged record";
        EXPECT_FALSE(saved(save, 2)) << name << " of a record that is gone";
    }
}

} // namespace
