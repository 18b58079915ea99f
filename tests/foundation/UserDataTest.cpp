// Users and departments (tables user and department).
#include "ColleagueUserChanges.h"
#include "DBConnection.h"
#include "DBSession.h"
#include "MySql.h"
#include "Session.h"
#include "StackDataTest.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

namespace {

UserRecord NewUser(const std::string& userid, const std::string& pwd, int departmentid)
{
    UserRecord user{};
    std::strncpy(user.userid, userid.c_str(), sizeof user.userid - 1);
    std::strncpy(user.pwd, pwd.c_str(), sizeof user.pwd - 1);
    std::strncpy(user.realname, Gbk(L"张丽").c_str(), sizeof user.realname - 1);
    std::strncpy(user.address, Gbk(L"上海市闵行区莘庄镇").c_str(), sizeof user.address - 1);
    std::strncpy(user.projectincharge, "1,2", sizeof user.projectincharge - 1);
    user.departmentid = departmentid;
    user.usertype = 1;
    user.groupid = 1;
    user.gender = 1;
    return user;
}

bool SignIn(const std::string& userid, const std::string& pwd, UserRecord* out)
{
    CDBConnection connection;  // each user operation closes its holder's connection
    return connection.getUserByLogin(userid.c_str(), pwd.c_str(), out);
}

std::vector<std::string> UserIds(const std::vector<UserRecord>& users)
{
    std::vector<std::string> ids;
    for (const UserRecord& user : users)
        ids.emplace_back(user.userid);
    std::sort(ids.begin(), ids.end());
    return ids;
}

class UserData : public StackDataTest {
protected:
    // Top departments 1 to `last`, for users to go into.
    void AddDepartments(int last)
    {
        std::string values;
        for (int id = 1; id <= last; ++id)
            values += (id > 1 ? ",(" : "(") + std::to_string(id) + ", 'd', 0)";
        db->Exec("insert into department(ID, departmentname, parentid) values" + values);
    }
};

TEST_F(UserData, ANewUserSignsInAndReadsBackWhole)
{
    AddDepartments(5);
    CDBConnection().insertUser(NewUser("zhangli", "Demo-Staff-2014", 3));
    UserRecord user{};
    ASSERT_TRUE(SignIn("zhangli", "Demo-Staff-2014", &user));
    EXPECT_STREQ(user.userid, "zhangli");
    EXPECT_EQ(user.departmentid, 3);
    EXPECT_EQ(user.gender, 1);
    EXPECT_EQ(std::string(user.realname), Gbk(L"张丽"));
    EXPECT_EQ(std::string(user.address), Gbk(L"上海市闵行区莘庄镇"));
    EXPECT_STREQ(user.projectincharge, "1,2");
    EXPECT_STREQ(user.pwd, "Demo-Staff-2014");
}

TEST_F(UserData, WrongOrHostilePasswordsSignNobodyInAndLeaveTheRecordAlone)
{
    AddDepartments(5);
    CDBConnection().insertUser(NewUser("zhangli", "Demo-Staff-2014", 3));
    const std::string wrong[] = {"demo-staff-2014", "Demo-Staff", "", "' or '1'='1", "x' or 1=1 -- ",
                                 "\x81\x5C' or 1=1 -- "};
    for (const std::string& pwd : wrong) {
        UserRecord user;
        std::memset(&user, 'X', sizeof user);
        EXPECT_FALSE(SignIn("zhangli", pwd, &user)) << pwd;
        EXPECT_EQ(user.userid[0], 'X') << pwd;
    }
    EXPECT_FALSE(SignIn("zhangli' -- ", "anything", nullptr));
    EXPECT_FALSE(SignIn("' or '1'='1", "' or '1'='1", nullptr));
}

// Stored password against the one entered (in the program's code page):
// exactly equal, or no sign-in. Account names ignore letter case.
TEST_F(UserData, PasswordsCompareExactlyAndAccountNamesWithoutLetterCase)
{
    struct Pair {
        const char* stored;  // UTF-8, as the server holds it
        std::string entered;
        const char* userid;
        bool signsIn;
    };
    const Pair pairs[] = {
        {"Pw-1", "Pw-1", "zhangli", true},
        {"Pw-1", "Pw-1 ", "zhangli", false},
        {"Pw-1 ", "Pw-1", "zhangli", false},
        {"Pw-1 ", "Pw-1 ", "zhangli", true},
        {"Pw-1", "pw-1", "zhangli", false},
        {"Pw-?-1", "Pw-?-1", "zhangli", true},
        {"Pw-?-1", "Pw-\xFF-1", "zhangli", false},  // no GBK: would be sent as '?'
        {"密码-1", Gbk(L"密码-1"), "zhangli", true},
        {"Pw-1", "Pw-1", "ZhangLi", true},
    };
    for (const Pair& pair : pairs) {
        db->Exec("delete from user");
        db->Exec(std::string("insert into user(userid, pwd) values('zhangli', '") + pair.stored + "')");
        EXPECT_EQ(SignIn(pair.userid, pair.entered, nullptr), pair.signsIn)
            << pair.userid << " '" << pair.stored << "' / '" << pair.entered << "'";
    }
}

// A password that would reach the server with '?' in place of some bytes is
// refused before any connection: the session's MySQL account is wrong here,
// so a connection would throw its refusal instead.
TEST_F(UserData, APasswordTheCodePageCannotCarryIsRefusedBeforeConnecting)
{
    MYSTRING_QV::CMyString user, password, database;
    GetDbAccount(&user, &password, &database);
    SetDbAccount(user.c_str(), "wrong", database.c_str());
    const std::string bad = "Pw-\xFF-1";
    EXPECT_FALSE(SignIn("zhangli", bad, nullptr));
    EXPECT_FALSE(CDBConnection().changeUserPassword("zhangli", "old", bad.c_str()));
    EXPECT_FALSE(CDBConnection().changeUserPassword("zhangli", bad.c_str(), "new"));
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"insertUser", [&] { CDBConnection().insertUser(NewUser("zhangli", bad, 1)); }},
    };
    for (const auto& [name, write] : writes) {
        try {
            write();
            ADD_FAILURE() << name << " took the password";
        } catch (const CMySQLError& e) {
            EXPECT_EQ(e.message, Gbk(kUnusablePassword)) << name;
            EXPECT_EQ(e.code, 0) << name;
        }
    }
}

TEST_F(UserData, HostileTextsAreStoredByteForByte)
{
    AddDepartments(5);
    for (size_t i = 0; i < std::size(kHostileTexts); ++i) {
        const std::string userid = "user" + std::to_string(i);
        UserRecord user = NewUser(userid, kHostileTexts[i], 1);
        std::strncpy(user.realname, kHostileTexts[i].c_str(), sizeof user.realname - 1);
        CDBConnection().insertUser(user);
        UserRecord back{};
        ASSERT_TRUE(SignIn(userid, kHostileTexts[i], &back)) << kHostileTexts[i];
        EXPECT_EQ(std::string(back.realname), kHostileTexts[i]);
    }
    EXPECT_EQ(db->One("select count(*) from user"), std::to_string(std::size(kHostileTexts)));
}

TEST_F(UserData, ALongUserIdIsCutTo31Bytes)
{
    const std::string userid(40, 'u');
    db->Exec("insert into user(userid, pwd) values('" + userid + "', 'pw')");
    UserRecord user{};
    ASSERT_TRUE(SignIn(userid, "pw", &user));
    EXPECT_EQ(std::string(user.userid), userid.substr(0, 31));
}

TEST_F(UserData, UpdateAndDeleteTouchOnlyTheirUser)
{
    AddDepartments(5);
    CDBConnection().insertUser(NewUser("zhangli", "pw1", 3));
    CDBConnection().insertUser(NewUser("liqiang", "pw2", 4));
    // The password changed after the record was read: the profile edit
    // keeps the new one.
    ASSERT_TRUE(CDBConnection().changeUserPassword("zhangli", "pw1", "pw1-new"));
    const UserRecord shown = NewUser("zhangli", "", 3);
    UserRecord changed = NewUser("zhangli", "", 5);
    std::strncpy(changed.realname, "it's", sizeof changed.realname - 1);
    changed.isadmin = 1;
    CDBConnection().updateUser(shown, changed);
    EXPECT_EQ(db->Rows("select pwd, realname, departmentid, isadmin from user where userid='zhangli'")[0],
              (std::vector<std::string>{"pw1-new", "it's", "5", "1"}));
    EXPECT_EQ(db->One("select concat(pwd, departmentid, isadmin) from user where userid='liqiang'"), "pw240");

    EXPECT_FALSE(CDBConnection().deleteUser("' or '1'='1"));
    EXPECT_FALSE(CDBConnection().deleteUser("nobody"));
    EXPECT_EQ(db->One("select count(*) from user"), "2");
    EXPECT_TRUE(CDBConnection().deleteUser("liqiang"));
    EXPECT_FALSE(CDBConnection().deleteUser("liqiang"));
    EXPECT_EQ(db->One("select group_concat(userid) from user"), "zhangli");
}

// A profile edit writes the columns it changed and no other: what another
// administrator changed meanwhile in another column stays, whether the edit
// showed that column or not. An edit that changes nothing writes nothing,
// and is refused when the user is gone.
TEST_F(UserData, AnEditWritesOnlyTheColumnsItChanged)
{
    AddDepartments(5);
    UserRecord stored = NewUser("zhangli", "pw", 3);
    stored.isadmin = 1;
    std::strncpy(stored.telephone, "021-1", sizeof stored.telephone - 1);
    std::strncpy(stored.mobile, "138", sizeof stored.mobile - 1);
    // As the account list reads it: without the password.
    UserRecord shown = stored;
    shown.pwd[0] = '\0';
    UserRecord edited = shown;
    std::strncpy(edited.address, Gbk(L"北京市海淀区").c_str(), sizeof edited.address - 1);
    for (const ColleagueUserChange& change : ColleagueUserChanges(4)) {
        SCOPED_TRACE(change.name);
        db->Exec("delete from user");
        CDBConnection().insertUser(stored);
        db->Exec(change.meanwhile);
        CDBConnection().updateUser(shown, edited);
        EXPECT_EQ(db->Rows(std::string("select ") + change.column + ", address, pwd from user")[0],
                  (std::vector<std::string>{change.kept, "北京市海淀区", "pw"}));
    }

    db->Exec("update user set realname='x', departmentid=5, isadmin=1");
    const auto before = db->Rows("checksum table user");
    CDBConnection().updateUser(shown, shown);
    EXPECT_EQ(db->Rows("checksum table user"), before);
    db->Exec("delete from user");
    try {
        CDBConnection().updateUser(shown, shown);
        ADD_FAILURE() << "an unchanged edit of a user that is gone went through";
    } catch (const CMySQLError& e) {
        EXPECT_EQ(e.message, Gbk(L"要修改的记录已不存在"));
    }
}

TEST_F(UserData, PasswordChangeNeedsTheOldPassword)
{
    AddDepartments(5);
    CDBConnection().insertUser(NewUser("zhangli", "old", 3));
    EXPECT_FALSE(CDBConnection().changeUserPassword("zhangli", "wrong", "new"));
    EXPECT_FALSE(CDBConnection().changeUserPassword("zhangli", "' or '1'='1", "new"));
    EXPECT_FALSE(CDBConnection().changeUserPassword("zhangli", nullptr, "new"));
    EXPECT_EQ(db->One("select pwd from user"), "old");
    EXPECT_TRUE(CDBConnection().changeUserPassword("zhangli", "old", "new"));
    EXPECT_TRUE(SignIn("zhangli", "new", nullptr));
    EXPECT_FALSE(SignIn("zhangli", "old", nullptr));
}

TEST_F(UserData, UsersOfADepartmentIncludeThoseOfEveryDepartmentBelowIt)
{
    db->Exec("insert into department(ID, departmentname, parentid) values"
             "(1, 'top', 0), (2, 'a', 1), (3, 'b', 1), (4, 'a1', 2), (5, 'other', 0), (6, 'empty', 0)");
    db->Exec("insert into user(userid, pwd, departmentid) values"
             "('u1', 'p', 1), ('u2', 'p', 2), ('u4', 'p', 4), ('u5', 'p', 5)");
    std::vector<UserRecord> users;
    ASSERT_TRUE(CDBConnection().getUsersByDeptID(1, users));
    EXPECT_EQ(UserIds(users), (std::vector<std::string>{"u1", "u2", "u4"}));
    for (const UserRecord& user : users)
        EXPECT_STREQ(user.pwd, "") << user.userid;
    ASSERT_TRUE(CDBConnection().getUsersByDeptID(6, users));
    EXPECT_TRUE(users.empty());
}

TEST_F(UserData, DepartmentLinksThatFormACycleEndTheWalk)
{
    db->Exec("insert into department(ID, departmentname, parentid) values(10, 'x', 11), (11, 'y', 10), (12, 'z', 0)");
    db->Exec("insert into user(userid, pwd, departmentid) values('u10', 'p', 10), ('u11', 'p', 11)");
    std::vector<UserRecord> users;
    ASSERT_TRUE(CDBConnection().getUsersByDeptID(10, users));
    EXPECT_EQ(UserIds(users), (std::vector<std::string>{"u10", "u11"}));
    db->Exec("delete from user");
    EXPECT_TRUE(CDBSession().deleteDepartment(10));
    EXPECT_EQ(db->One("select group_concat(ID) from department"), "12");
}

TEST_F(UserData, DepartmentsAreAddedRenamedAndDeletedWithTheirSubtree)
{
    CDBSession session;
    const int top = session.insertDepartment(Gbk(L"网络推广部").c_str(), 0);
    const int child = session.insertDepartment("it's", top);
    const int grandchild = session.insertDepartment("g", child);
    const int other = session.insertDepartment("other", 0);
    ASSERT_GT(top, 0);
    EXPECT_NE(child, top);
    db->Exec("insert into user(userid, pwd, departmentid) values('u', 'p', " + std::to_string(grandchild) + ")");
    db->Exec("insert into user(userid, pwd, departmentid) values('v', 'p', " + std::to_string(other) + ")");

    std::vector<DepartmentRecord> departments;
    session.getDepartment(departments);
    ASSERT_EQ(departments.size(), 4u);
    EXPECT_EQ(std::string(departments[0].departmentname), Gbk(L"网络推广部"));
    EXPECT_EQ(departments[1].parentid, top);

    session.renameDepartment(other, "' or '1'='1");
    EXPECT_EQ(db->One("select departmentname from department where ID=" + std::to_string(other)), "' or '1'='1");
    EXPECT_EQ(db->One("select departmentname from department where ID=" + std::to_string(child)), "it's");

    // A user anywhere below keeps the whole subtree.
    EXPECT_FALSE(session.deleteDepartment(top));
    session.getDepartment(departments);
    EXPECT_EQ(departments.size(), 4u);
    db->Exec("update user set departmentid=0 where userid='u'");
    EXPECT_TRUE(session.deleteDepartment(top));
    session.getDepartment(departments);
    ASSERT_EQ(departments.size(), 1u);
    EXPECT_EQ(departments[0].ID, other);
    EXPECT_EQ(db->One("select count(*) from user"), "2");

    // One another administrator deleted meanwhile is told, not taken as done.
    try {
        session.deleteDepartment(top);
        ADD_FAILURE() << "a department already gone was deleted";
    } catch (const CMySQLError& e) {
        EXPECT_EQ(e.code, kRecordGoneError);
    }
}

// Before sign-in a department change is an error, not an answer: a delete
// never reads as "users remain", a rename never as done.
TEST_F(UserData, BeforeSignInDepartmentChangesFailAndChangeNothing)
{
    db->Exec("insert into department(ID, departmentname, parentid) values(1, 'keep', 0)");
    SetDbAccount("", "", "");
    CDBSession session;
    EXPECT_THROW(session.renameDepartment(1, "changed"), CMySQLError);
    EXPECT_THROW(session.deleteDepartment(1), CMySQLError);
    EXPECT_EQ(db->One("select departmentname from department"), "keep");
}

// The organisation keeps an administrator: its last one is neither deleted
// nor made an ordinary user, whatever letter case names it; once a second
// one exists, either may go.
TEST_F(UserData, TheLastAdministratorStays)
{
    AddDepartments(1);
    db->Exec("insert into user(userid, pwd, departmentid, isadmin) values"
             "('admin', 'pw', 1, 1), ('zhangli', 'pw', 1, 0)");
    UserRecord admin = NewUser("admin", "", 1);
    admin.isadmin = 1;
    UserRecord demoted = admin;
    demoted.isadmin = 0;
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"delete", [] { CDBConnection().deleteUser("admin"); }},
        {"delete in capitals", [] { CDBConnection().deleteUser("ADMIN"); }},
        {"made an ordinary user", [&] { CDBConnection().updateUser(admin, demoted); }},
    };
    for (const auto& [name, write] : refused) {
        try {
            write();
            ADD_FAILURE() << name << " went through";
        } catch (const CMySQLError& e) {
            EXPECT_EQ(e.message, Gbk(kLastAdministrator)) << name;
        }
        EXPECT_EQ(db->One("select group_concat(userid, isadmin) from user where isadmin=1"), "admin1") << name;
    }
    UserRecord renamed = admin;
    std::strncpy(renamed.realname, "x", sizeof renamed.realname - 1);
    CDBConnection().updateUser(admin, renamed);  // an edit that keeps the flag
    EXPECT_TRUE(CDBConnection().deleteUser("zhangli"));

    db->Exec("insert into user(userid, pwd, departmentid, isadmin) values('wangfang', 'pw', 1, 1)");
    CDBConnection().updateUser(admin, demoted);
    EXPECT_EQ(db->One("select group_concat(userid) from user where isadmin=1"), "wangfang");
    EXPECT_TRUE(CDBConnection().deleteUser("admin"));
    EXPECT_THROW(CDBConnection().deleteUser("wangfang"), CMySQLError);
}

// Two administrators delete each other at the same moment: each locks the
// administrators before it counts them, so the second counts what the first
// left, and one administrator stays.
TEST_F(UserData, TwoAdministratorsDeletingEachOtherAtOnceLeaveOne)
{
    AddDepartments(1);
    db->Exec("insert into user(userid, pwd, departmentid, isadmin) values"
             "('admin', 'pw', 1, 1), ('wangfang', 'pw', 1, 1)");
    db->Exec("lock tables user write");
    auto deletes = [](const char* userid) {
        return std::async(std::launch::async, [userid] {
            try {
                return CDBConnection().deleteUser(userid) ? std::string("deleted") : std::string("not found");
            } catch (const CMySQLError& e) {
                return e.message;
            }
        });
    };
    auto first = deletes("admin");
    auto second = deletes("wangfang");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (db->Running("select count(*), coalesce(sum(userid=") < 2 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    db->Exec("unlock tables");
    std::vector<std::string> outcomes = {first.get(), second.get()};
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"deleted", Gbk(kLastAdministrator)}));
    EXPECT_EQ(db->One("select count(*) from user where isadmin=1"), "1");
}

} // namespace
