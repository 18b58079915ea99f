// Tables user and department: the staff and their department tree.
#include "CodePage.h"
#include "DataAccess.h"

#include <cstring>

namespace {

// ReadUser reads rows by position in this order: userid at 0, pwd at 4 and projectincharge at 16.
// insertUser's values follow the same order, so a column added or moved here must be changed in
// all three places.
constexpr char kUserColumns[] = "userid,departmentid,usertype,groupid,pwd,realname,gender,mobile,telephone,qq,"
                                "birthday,email,address,postcode,disabled,isadmin,projectincharge";
// The same, with an empty text where the password was: lists of users never
// carry passwords.
constexpr char kListedUserColumns[] = "userid,departmentid,usertype,groupid,'',realname,gender,mobile,telephone,qq,"
                                      "birthday,email,address,postcode,disabled,isadmin,projectincharge";

// Fills a zero-initialised record by column position alone, from a row selected with kUserColumns
// or kListedUserColumns. For a listed row, pwd receives the empty text the query put in that
// column.
UserRecord ReadUser(IMySqlQuery& row)
{
    UserRecord user{};
    CopyToField(user.userid, TextField(row, 0));
    user.departmentid = IntField(row, 1);
    user.usertype = IntField(row, 2);
    user.groupid = IntField(row, 3);
    CopyToField(user.pwd, TextField(row, 4));
    CopyToField(user.realname, TextField(row, 5));
    user.gender = IntField(row, 6);
    CopyToField(user.mobile, TextField(row, 7));
    CopyToField(user.telephone, TextField(row, 8));
    CopyToField(user.qq, TextField(row, 9));
    CopyToField(user.birthday, TextField(row, 10));
    CopyToField(user.email, TextField(row, 11));
    CopyToField(user.address, TextField(row, 12));
    CopyToField(user.postcode, TextField(row, 13));
    user.disabled = IntField(row, 14);
    user.isadmin = IntField(row, 15);
    CopyToField(user.projectincharge, TextField(row, 16));
    return user;
}

// A record's field as a value, also when it lacks its NUL.
template <std::size_t N>
QuotedText Field(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to its full size without a NUL yields exactly N
    // characters and is never read past the array. For example, a char[4] holding "abcd" gives a
    // length of 4.
    return {std::string_view(field, strnlen(field, N))};
}

// This overload lets ValueOf treat number and text members alike: a number goes into the SQL as it
// is, and a char array goes in as QuotedText.
int Field(int number) { return number; }

// A column a profile edit may write: every one but the login name and the
// password, each with "column = " and the writer of a record's value.
struct ProfileColumn {
    // The text written just before the value, such as "email = ".
    SqlPiece assignment;
    void (*value)(CSqlText& sql, const UserRecord& user);
};

// There is one instance for each member pointer, so kProfileColumns can hold plain function
// pointers. The member's type selects the Field overload that formats it.
template <auto Member>
void ValueOf(CSqlText& sql, const UserRecord& user)
{
    sql << Field(user.*Member);
}

// userid and pwd are absent from this table, so updateUser never changes a login name or a
// password. Passwords change only through changeUserPassword.
constexpr ProfileColumn kProfileColumns[] = {
    {"departmentid = ", ValueOf<&UserRecord::departmentid>},
    {"usertype = ", ValueOf<&UserRecord::usertype>},
    {"groupid = ", ValueOf<&UserRecord::groupid>},
    {"realname = ", ValueOf<&UserRecord::realname>},
    {"gender = ", ValueOf<&UserRecord::gender>},
    {"mobile = ", ValueOf<&UserRecord::mobile>},
    {"telephone = ", ValueOf<&UserRecord::telephone>},
    {"qq = ", ValueOf<&UserRecord::qq>},
    {"birthday = ", ValueOf<&UserRecord::birthday>},
    {"email = ", ValueOf<&UserRecord::email>},
    {"address = ", ValueOf<&UserRecord::address>},
    {"postcode = ", ValueOf<&UserRecord::postcode>},
    {"disabled = ", ValueOf<&UserRecord::disabled>},
    {"isadmin = ", ValueOf<&UserRecord::isadmin>},
    {"projectincharge = ", ValueOf<&UserRecord::projectincharge>},
};

// True when the two records would send other values for the column.
bool Differs(IMySQL& db, const ProfileColumn& column, const UserRecord& a, const UserRecord& b)
{
    // The records are compared by the SQL text they would produce, not by their raw bytes. Two
    // text fields that differ only after their first NUL give the same text and so count as equal.
    CSqlText first(db);
    CSqlText second(db);
    column.value(first, a);
    column.value(second, b);
    return std::strcmp(first.c_str(), second.c_str()) != 0;
}

bool Sendable(QuotedText pwd)
{
    // A password is sendable only when codepage::IsWholeAnsi accepts the ansi form of its quoted
    // text.
    return codepage::IsWholeAnsi(pwd.ansi);
}

void RequireSendable(QuotedText pwd)
{
    // Writes throw kUnusablePassword here, whereas login and password change return false for the
    // same kind of password.
    if (!Sendable(pwd))
        throw CMySQLError(kUnusablePassword, 0);
}

CSqlText& WhereLogin(CSqlText& sql, const char* userid, const char* pwd)
{
    // The caller's SQL must end in a blank, because this clause begins with "where" and has no
    // space in front of it.
    return sql << "where userid=" << Quote(userid) << " and pwd=" << Quote(pwd);
}

ParentRow DepartmentRow(int id)
{
    return {ParentRow::Kind::kDepartment, id};
}

// Refuses a write that takes the last administrator away, the user `userid`
// deleted or made an ordinary user. It locks every administrator's row
// before it counts them: two such writes at once (two administrators
// deleting each other) run one after the other, and the second counts what
// the first left.
void KeepAnAdministrator(IMySQL& db, QuotedText userid)
{
    int administrators = 0;
    bool isAdministrator = false;
    // count(*) counts the administrators. The sum of userid=... counts how many of them are this
    // user, and coalesce turns the sum into 0 when there are no administrators at all. "for
    // update" locks every row it reads.
    FirstRow(db,
             CSqlText(db) << "select count(*), coalesce(sum(userid=" << userid
                          << "), 0) from user where isadmin=1 for update",
             [&](IMySqlQuery& row) {
                 administrators = IntField(row, 0);
                 isAdministrator = IntField(row, 1) > 0;
             });
    // Example: administrators A and B delete each other at once. A counts 2 and deletes B. B's
    // delete waits for A's locks, then counts 1 with itself among them and is refused. When the
    // user is not an administrator, any count passes.
    if (isAdministrator && administrators <= 1)
        throw CMySQLError(kLastAdministrator, kLastAdministratorError);
}

} // namespace

bool CDBConnection::getUserByLogin(const char* userid, const char* pwd, UserRecord* out)
{
    // A password that is not sendable fails the login at once, without any query.
    if (!Sendable(Quote(pwd)))
        return false;
    return RunAndClose(
        [&](IMySQL& db) {
            CSqlText count(db);
            count << "select count(*) from user  ";
            // The count comes first, so a login with no matching row returns false before the full
            // row is selected.
            if (FirstNumber(db, WhereLogin(count, userid, pwd), 0) <= 0)
                return false;
            CSqlText sql(db);
            sql << "select " << kUserColumns << "  from user  ";
            return FirstRow(db, WhereLogin(sql, userid, pwd), [&](IMySqlQuery& row) {
                // With out null, the call only checks the login.
                if (out)
                    *out = ReadUser(row);
            });
        },
        Returning(false));
}

void CDBConnection::insertUser(const UserRecord& user)
{
    // The password is checked before any connection or transaction, so an unusable one writes
    // nothing.
    RequireSendable(Field(user.pwd));
    RunAndClose(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            // Locks the user's department, following the rule that deleteDepartment's locking
            // relies on.
            LockParent(db, DepartmentRow(user.departmentid));
            CSqlText sql(db);
            sql << "insert into user(" << kUserColumns << ")"
                << "values(" << Field(user.userid) << "," << user.departmentid << "," << user.usertype << ","
                << user.groupid << "," << Field(user.pwd) << "," << Field(user.realname) << "," << user.gender << ","
                << Field(user.mobile) << "," << Field(user.telephone) << "," << Field(user.qq) << ","
                << Field(user.birthday) << "," << Field(user.email) << "," << Field(user.address) << ","
                << Field(user.postcode) << "," << user.disabled << "," << user.isadmin << ","
                << Field(user.projectincharge) << ")";
            db.Execute(sql.c_str());
            transaction.Commit();
            return true;
        },
        Throwing<bool>(L"插入新项未知异常"));
}

void CDBConnection::updateUser(const UserRecord& shown, const UserRecord& edited)
{
    RunAndClose(
        [&](IMySQL& db) {
            // Rows are matched by the edited record's userid. kProfileColumns never writes userid,
            // so the user keeps that name.
            const QuotedText userid = Field(edited.userid);
            CSqlText sql(db);
            sql << "update user set ";
            bool changes = false;
            // Only columns whose values differ between shown and edited are written, so a column
            // changed elsewhere meanwhile is kept unless this edit changes it too. Example: when
            // only the telephone was edited, the SQL is "update user set telephone = ... where
            // userid = ...".
            for (const ProfileColumn& column : kProfileColumns) {
                if (!Differs(db, column, shown, edited))
                    continue;
                // Every assignment except the first is preceded by a comma.
                if (changes)
                    sql << ",";
                sql << column.assignment;
                column.value(sql, edited);
                changes = true;
            }
            // Even without changes, an edit of a user who has been deleted meanwhile throws
            // kUpdatedRowGone.
            if (!changes) {
                // Nothing to write; the user is only looked for.
                if (FirstNumber(db, CSqlText(db) << "select count(*) from user where userid = " << userid, 0) == 0)
                    throw CMySQLError(kUpdatedRowGone, 0);
                return true;
            }
            sql << " where userid = " << userid;
            // The transaction opens only once the SQL is built and there is something to write.
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            // The new department is locked only when the user moves to it.
            if (edited.departmentid != shown.departmentid)
                LockParent(db, DepartmentRow(edited.departmentid));
            // Only a change that takes isadmin away from an administrator can lower the count, so
            // only that change is checked.
            if (edited.isadmin == 0 && shown.isadmin != 0)
                KeepAnAdministrator(db, userid);
            RequireUpdateFound(db, sql);
            transaction.Commit();
            return true;
        },
        Throwing<bool>(L"修改数据库未知异常"));
}

bool CDBConnection::deleteUser(const char* userid)
{
    return RunAndClose(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            // The check runs before the delete, inside the transaction and under its locks.
            KeepAnAdministrator(db, Quote(userid));
            const bool deleted =
                db.Execute((CSqlText(db) << "delete from user where userid=" << Quote(userid)).c_str()) == 1;
            transaction.Commit();
            return deleted;
        },
        Throwing<bool>(L"删除表未知异常"));
}

bool CDBConnection::changeUserPassword(const char* userid, const char* oldPwd, const char* newPwd)
{
    // Null arguments and passwords that are not sendable return false at once, just as a wrong old
    // password does.
    if (!userid || !oldPwd || !newPwd || !Sendable(Quote(oldPwd)) || !Sendable(Quote(newPwd)))
        return false;
    return RunAndClose(
        [&](IMySQL& db) {
            // Passwords are changed in the administrators' account window.
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            CSqlText sql(db);
            sql << "update user set pwd=" << Quote(newPwd) << " ";
            // The old password is part of the where clause, so a wrong one matches no row and the
            // change returns false.
            const bool changed = db.Execute(WhereLogin(sql, userid, oldPwd).c_str()) == 1;
            transaction.Commit();
            return changed;
        },
        Returning(false));
}

void CDBConnection::collectSubDepartmentIds(const std::vector<std::pair<int, int>>& pairs, int id,
                                            std::vector<int>& ids)
{
    // Collects the departments that WalkTree visits from id. Each department's children are found
    // by scanning every pair, where the first of a pair is the child and the second its parent.
    WalkTree(
        id,
        [&](int parent) {
            std::vector<int> children;
            for (const auto& [child, childParent] : pairs)
                if (childParent == parent)
                    children.push_back(child);
            return children;
        },
        [&](int department) { ids.push_back(department); }, false);
}

bool CDBConnection::getUsersByDeptID(int departmentid, std::vector<UserRecord>& users)
{
    users.clear();
    return RunAndClose(
        [&](IMySQL& db) {
            // The whole department table is read in one query, and the tree is then walked in
            // memory instead of with one query per level.
            std::vector<std::pair<int, int>> pairs;
            ForEachRow(db, CSqlText(db) << "select ID, parentid from department",
                       [&](IMySqlQuery& row) { pairs.emplace_back(IntField(row, 0), IntField(row, 1)); });
            std::vector<int> ids;
            collectSubDepartmentIds(pairs, departmentid, ids);
            CSqlText sql(db);
            // kListedUserColumns keeps passwords out of the returned records.
            sql << "select " << kListedUserColumns << "  from user "
                << "where departmentid in(";
            AppendIdList(sql, ids) << ")";
            ForEachRow(db, sql, [&](IMySqlQuery& row) { users.push_back(ReadUser(row)); });
            return true;
        },
        Returning(false));
}

void CDBSession::RequireSignedIn()
{
    // Throws before any query is run.
    if (!SignedIn())
        throw CMySQLError(L"尚未登录", 0);
}

void CDBSession::getDepartment(std::vector<DepartmentRecord>& departments)
{
    departments.clear();
    Run(
        [&](IMySQL& db) {
            ForEachRow(db, CSqlText(db) << "select ID, departmentname,parentid from department", [&](IMySqlQuery& row) {
                // Fields that the select does not fill stay zero from DepartmentRecord{}.
                DepartmentRecord& department = departments.emplace_back(DepartmentRecord{});
                department.ID = IntField(row, 0);
                CopyToField(department.departmentname, TextField(row, 1));
                department.parentid = IntField(row, 2);
            });
            return true;
        },
        Throwing<bool>(L"读取数据库未知异常"));
}

int CDBSession::insertDepartment(const char* name, int parentid)
{
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            // A top department (parent 0) hangs under no record.
            if (parentid != 0)
                LockParent(db, DepartmentRow(parentid));
            db.Execute((CSqlText(db) << "insert into department(departmentname, parentid) values(" << Quote(name) << ","
                                     << parentid << ")")
                           .c_str());
            // MySQL keeps last_insert_id per connection, so this reads the id of this insert even
            // while others write. It is read before Commit.
            const int id = InsertedId(db, "select last_insert_id() from department limit 1");
            transaction.Commit();
            return id;
        },
        Throwing<int>(L"插入新项未知异常"));
}

void CDBSession::renameDepartment(int id, const char* name)
{
    // Unlike insertDepartment, rename and delete check the sign-in before Run.
    RequireSignedIn();
    Run(
        [&](IMySQL& db) {
            return UpdateUnder(db, signIn_, WriteRight::Administrator(), DepartmentRow(id),
                               CSqlText(db) << "update department set departmentname=" << Quote(name)
                                            << " where ID=" << id);
        },
        Throwing<bool>(L"修改数据库未知异常"));
}

bool CDBSession::deleteDepartment(int id)
{
    RequireSignedIn();
    return Run(
        [&](IMySQL& db) {
            CWriteTransaction transaction(db, signIn_, WriteRight::Administrator());
            // Every department it removes is locked before any goes, parents
            // before children, as the writes under them lock them: a new
            // department or user waits for the delete and finds its parent
            // gone, or the delete waits for it and counts the user it added.
            // The users are counted with a locking read too, so that a user
            // stored by another program without that lock is waited for, and
            // none can come into the departments until the delete is through.
            LockParent(db, DepartmentRow(id));
            // subtree lists the departments in the order WalkTree visits them, and the deletes
            // below follow that order.
            std::vector<int> subtree;
            WalkTree(
                id,
                [&](int parent) {
                    return IdColumn(db, CSqlText(db)
                                            << "select ID from department where parentid=" << parent << " for update");
                },
                [&](int department) { subtree.push_back(department); }, true);
            CSqlText users(db);
            users << "select count(*) from user where departmentid in(";
            // When any user is in the subtree, the delete returns false before Commit, and no
            // department has been deleted.
            if (FirstNumber(db, AppendIdList(users, subtree) << ") for update", 0) > 0)
                return false;
            for (int department : subtree)
                db.Execute((CSqlText(db) << "delete from department "
                                         << " where ID=" << department)
                               .c_str());
            transaction.Commit();
            return true;
        },
        Throwing<bool>(L"删除表未知异常"));
}
