// The rights of the signed-in account, checked by every write in its own
// transaction: an account another administrator deleted or demoted, or
// whose project was taken out of its charge, changes nothing any more.
#include "DBConnection.h"
#include "DBSession.h"
#include "MySql.h"
#include "Session.h"
#include "SignIn.h"
#include "StackDataTest.h"

#include <cstring>
#include <future>
#include <initializer_list>
#include <vector>

namespace {

UserRecord Administrator(const char* login)
{
    UserRecord user{};
    std::strncpy(user.userid, login, sizeof user.userid - 1);
    std::strncpy(user.pwd, "x", sizeof user.pwd - 1);
    user.departmentid = 1;
    user.isadmin = 1;
    return user;
}

KeywordFindings Findings() { return {"021-64001234", "", "1,4", "2", "2014-05-06 09:12:40"}; }

struct Write {
    const char* label;
    std::function<void()> run;
};

// Two administrators and a user in charge of project 1, with a department,
// two projects with a category and a keyword each, and a rule.
class RightsCheck : public StackDataTest {
protected:
    void Fill() override
    {
        db->Exec("insert into department(ID, departmentname, parentid) values(1, 'd', 0)");
        db->Exec("insert into user(userid, pwd, departmentid, isadmin, projectincharge) values "
                 "('admin', 'x', 1, 1, ''), ('admin2', 'x', 1, 1, ''), ('staff', 'x', 1, 0, '3;1')");
        db->Exec("insert into project(projectid, projectname, groupurl) values(1, 'p', 'a.example'), (2, 'q', '')");
        db->Exec("insert into category(categoryid, projectid, categoryname, parentid) values(1, 1, 'c', 0), "
                 "(2, 2, 'k', 0)");
        db->Exec("insert into word(wordid, categoryid, wordname) values(1, 1, 'w'), (2, 2, 'v')");
        db->Exec("insert into rule(ruleid, rulename, rulecontent) values(1, 'r', '1')");
    }
    void SignedInAs(const char* login) { SetSignInStaff(CurrentSignIn(), login); }

    // A connection of the organisation's account of its own, outside the
    // data access.
    using Connection = std::unique_ptr<IMySQL, void (*)(IMySQL*)>;
    static Connection Connect()
    {
        Connection connection(CreateMySQL(), [](IMySQL* mysql) { mysql->Release(); });
        MYSTRING_QV::CMyString user, password, database;
        GetDbAccount(&user, &password, &database);
        connection->Connect("127.0.0.1", GetTunnelPort(), user.c_str(), password.c_str());
        connection->SelectDb(database.c_str());
        return connection;
    }

    // Every table a write could change, as the server sums it up.
    std::string Tables()
    {
        std::string sums;
        for (const auto& row : db->Rows("checksum table user, department, project, rule, category, word, urls"))
            sums += row[1] + ";";
        return sums;
    }

    // The write is refused for the account's rights, and changes nothing.
    void ExpectRefused(const std::function<void()>& write, const std::string& label)
    {
        const std::string before = Tables();
        try {
            write();
            ADD_FAILURE() << label << ": written";
        } catch (const CMySQLError& e) {
            EXPECT_EQ(e.code, kRightsGoneError) << label << ": " << e.message;
        }
        EXPECT_EQ(Tables(), before) << label;
    }

    void ExpectEachRefusedAfter(const char* login, const std::vector<Write>& writes,
                                std::initializer_list<const char*> taken, const char* putBack);
};

std::vector<Write> AdministratorWrites()
{
    return {
        {"new department", [] { CDBSession().insertDepartment("ghost", 1); }},
        {"rename department", [] { CDBSession().renameDepartment(1, "e"); }},
        {"new administrator", [] { CDBConnection().insertUser(Administrator("admin3")); }},
        {"edit user", [] {
             UserRecord edited = Administrator("staff");
             UserRecord shown = edited;
             shown.isadmin = 0;
             CDBConnection().updateUser(shown, edited);
         }},
        {"password", [] { CDBConnection().changeUserPassword("staff", "x", "y"); }},
        {"delete user", [] { CDBConnection().deleteUser("admin3"); }},
        {"new project", [] { CDBConnection().insertProject("n", "admin2"); }},
        {"edit project", [] { CDBConnection().updateProject(1, "n", "", "", "", ""); }},
        {"delete project", [] { CDBConnection().deleteProject(1); }},
        {"new rule", [] { CDBConnection().insertRule("n", "1"); }},
        {"edit rule", [] { CDBConnection().updateRule(1, "n", "2"); }},
        {"delete rule", [] { CDBConnection().deleteRule(1); }},
    };
}

// The writes of a user in charge of project 1.
std::vector<Write> ProjectWrites()
{
    return {
        {"keyword import", [] {
             StoredList outcome;
             CDBConnection().changeCategoryKeywords(1, LineChange({"w"}, {"w", "new"}), outcome);
         }},
        {"keywords added", [] { CDBConnection().insertKeywords(1, {"new"}); }},
        {"keywords cleared", [] { CDBConnection().deleteCategoryKeywords(1); }},
        {"keywords deleted", [] {
             const int ids[] = {1};
             std::vector<int> gone;
             CDBConnection().deleteKeywords(ids, 1, gone);
         }},
        {"level", [] { CDBConnection().setKeywordType(1, 2); }},
        {"fingerprints", [] {
             StoredList stored;
             CDBSession().changeCategoryFingerprints(1, LineChange({}, {"1"}), stored);
         }},
        {"group urls", [] {
             StoredList stored;
             CDBConnection().changeGroupUrl(1, LineChange({"a.example"}, {"b.example"}), stored);
         }},
        {"result", [] { CDBConnection().storeKeywordResult(1, Findings(), nullptr); }},
        {"result summary", [] { CDBConnection().updateKeywordResult(1, "f", "", "1", "", "t"); }},
        {"new category", [] { CDBSession().insertCategory(1, "n", 1); }},
        {"rename category", [] { CDBSession().renameCategory(1, 1, "n"); }},
        {"delete category", [] { CDBSession().deleteCategory(1, 1); }},
    };
}

// The colleague's statements one by one, the account put back after each:
// every write of `login` is refused after each of them.
void RightsCheck::ExpectEachRefusedAfter(const char* login, const std::vector<Write>& writes,
                                         std::initializer_list<const char*> taken, const char* putBack)
{
    SignedInAs(login);
    for (const char* colleague : taken) {
        db->Exec(colleague);
        for (const Write& write : writes)
            ExpectRefused(write.run, std::string(write.label) + " after " + colleague);
        db->Exec(putBack);
    }
}

TEST_F(RightsCheck, AnAdministratorDeletedOrDemotedMeanwhileChangesNothing)
{
    ExpectEachRefusedAfter("admin2", AdministratorWrites(),
                           {"delete from user where userid='admin2'",
                            "update user set isadmin=0, projectincharge='1;2' where userid='admin2'"},
                           "replace into user(userid, pwd, departmentid, isadmin) values('admin2', 'x', 1, 1)");
}

TEST_F(RightsCheck, AUserWhoseAccountOrProjectWasTakenChangesNothingThere)
{
    ExpectEachRefusedAfter("staff", ProjectWrites(),
                           {"delete from user where userid='staff'",
                            "update user set projectincharge='3;11' where userid='staff'"},
                           "replace into user(userid, pwd, departmentid, isadmin, projectincharge) "
                           "values('staff', 'x', 1, 0, '3;1')");
}

// What every write needs of an account that kept its rights: an
// administrator does all, a user in charge of the project writes in it and
// nowhere else.
TEST_F(RightsCheck, AnAccountThatKeptItsRightsWrites)
{
    SignedInAs("staff");
    StoredList stored;
    EXPECT_TRUE(CDBConnection().changeGroupUrl(1, LineChange({"a.example"}, {"b.example"}), stored));
    EXPECT_TRUE(CDBConnection().storeKeywordResult(1, Findings(), nullptr));
    EXPECT_TRUE(CDBConnection().setKeywordType(1, 2));
    EXPECT_EQ(db->One("select concat(groupurl, ',', (select wordtype from word where wordid=1), ',', "
                      "(select naturalrank from word where wordid=1)) from project where projectid=1"),
              "b.example,2,1,4");
    ExpectRefused([] { CDBConnection().setKeywordType(2, 2); }, "a keyword of a project it is not in charge of");
    ExpectRefused([] { CDBConnection().insertRule("n", "1"); }, "an administrator's write");

    SignedInAs("admin");
    for (const Write& write : AdministratorWrites())
        EXPECT_NO_THROW(write.run()) << write.label;
    EXPECT_EQ(db->One("select group_concat(userid order by userid) from user"), "admin,admin2,staff");
    EXPECT_NO_THROW(CDBConnection().setKeywordType(2, 1)) << "every project is an administrator's";
}

// The walk of a deleted administrator: admin deletes admin2, who then makes
// a department and an administrator, and deletes admin. All refused.
TEST_F(RightsCheck, ADeletedAdministratorCannotTakeOverTheOrganisation)
{
    SignedInAs("admin");
    ASSERT_TRUE(CDBConnection().deleteUser("admin2"));
    SignedInAs("admin2");
    ExpectRefused([] { CDBSession().insertDepartment("幽灵部门", 0); }, "department");
    ExpectRefused([] { CDBConnection().insertUser(Administrator("admin3")); }, "administrator");
    ExpectRefused([] { CDBConnection().insertUser(Administrator("admin4")); }, "administrator");
    ExpectRefused([] { CDBConnection().deleteUser("admin"); }, "the real administrator");
    EXPECT_EQ(db->One("select group_concat(userid order by userid) from user"), "admin,staff");
}

// The check reads the account's row with a shared lock: the account's own
// writes on other connections go on beside it, while the colleague's
// delete of the account waits for the write that holds it, and the write
// after the delete is refused.
TEST_F(RightsCheck, TheAccountsOwnWritesDoNotWaitButItsDeleteWaitsForThem)
{
    SignedInAs("admin2");
    // A write of admin2 on another connection holds the shared lock.
    Connection own = Connect();
    own->Execute("start transaction");
    own->Execute("select count(*) from user where userid='admin2' lock in share mode");

    EXPECT_NE(CDBConnection().insertRule("beside", "1"), -1) << "an own write went on beside it";

    Connection colleague = Connect();
    auto deleted = std::async(std::launch::async,
                              [&] { colleague->Execute("delete from user where userid='admin2'"); });
    EXPECT_TRUE(WaitUntilRunning("delete from user", deleted)) << "the delete waits for the write";
    own->Execute("commit");
    deleted.get();
    ExpectRefused([] { CDBConnection().insertRule("after", "1"); }, "after the delete");
}

} // namespace
