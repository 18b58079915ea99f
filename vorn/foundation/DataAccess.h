#pragma once

// What the data-access operations share; not for their callers.

#include "DBConnection.h"
#include "DBSession.h"
#include "MyString.h"
#include "MySql.h"
#include "SignIn.h"
#include "SqlText.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Connects to the server at the local end of the tunnel with the account of
// the bound sign-in and selects `database` (null: the account's own). False,
// and no attempt, while that account is incomplete (no sign-in yet).
bool OpenDatabase(IMySQL& db, SignInBinding& signIn, const char* database = nullptr);

// Fields of the current row: texts converted to the program's code page,
// numbers read like atoi (0 for empty and NULL).
std::string TextField(IMySqlQuery& row, unsigned index);
int IntField(IMySqlQuery& row, unsigned index);

// Runs a query, handing each row to `onRow`.
template <class OnRow>
void ForEachRow(IMySQL& db, const CSqlText& sql, OnRow onRow)
{
    CInterfacePtr<IMySqlQuery> query(db.Query(sql.c_str()));
    while (query && query->FetchRow())
        onRow(*query);
}

// Hands the first row of a query to `onRow`; false when there is none.
template <class OnRow>
bool FirstRow(IMySQL& db, const CSqlText& sql, OnRow onRow)
{
    CInterfacePtr<IMySqlQuery> query(db.Query(sql.c_str()));
    if (!query || !query->FetchRow())
        return false;
    onRow(*query);
    return true;
}

// The first field of a query's first row as a number; `none` without a row.
int FirstNumber(IMySQL& db, const CSqlText& sql, int none);

// The first field of every row as a number.
std::vector<int> IdColumn(IMySQL& db, const CSqlText& sql);

// The id the server gave the row just inserted on this connection, read by
// the given literal query; -1 when it yields no row.
int InsertedId(IMySQL& db, SqlPiece query);

// A transaction that is rolled back unless committed.
class CTransaction {
public:
    explicit CTransaction(IMySQL& db);
    ~CTransaction();
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    void Commit();

private:
    IMySQL& db_;
    bool done_ = false;
};

// What a write needs of the signed-in staff account besides its existence:
// to be an administrator (users, departments, projects, scoring rules), or
// to have in its charge the project it writes in (projectincharge, ids
// separated by ";"); an administrator has every project. The project is
// named, or found from the category or keywords written.
class WriteRight {
public:
    static WriteRight Administrator() { return {Kind::kAdministrator, {}}; }
    static WriteRight Project(int projectid) { return {Kind::kProject, {projectid}}; }
    static WriteRight ProjectOfCategory(int categoryid) { return {Kind::kCategory, {categoryid}}; }
    static WriteRight ProjectsOfKeywords(std::vector<int> wordids) { return {Kind::kKeywords, std::move(wordids)}; }

    // The condition on the account's row in table user.
    void AppendCondition(CSqlText& sql) const;

private:
    enum class Kind { kAdministrator, kProject, kCategory, kKeywords };
    WriteRight(Kind kind, std::vector<int> ids) : kind_(kind), ids_(std::move(ids)) {}

    Kind kind_;
    std::vector<int> ids_;
};

// Refuses the running transaction's write, CMySQLError(kRightsGoneError),
// unless the staff account of the sign-in still exists and has `right`. It
// reads the account's row with a shared lock, held to the transaction's
// end: a delete or demotion of the account waits for the write, or the
// write sees it, while the account's own writes never wait for each other.
// A sign-in without a staff account checks nothing.
void RequireRight(IMySQL& db, const SignInBinding& signIn, const WriteRight& right);
// The same as statements of a compound statement on the server; `found` is
// an int variable the compound declares.
void AppendRightCheck(CSqlText& compound, const SignInBinding& signIn, const WriteRight& right, SqlPiece found);

// A write's transaction: begins, and refuses the write unless the signed-in
// account still has `right` (RequireRight); rolled back unless committed.
class CWriteTransaction {
public:
    CWriteTransaction(IMySQL& db, const SignInBinding& signIn, const WriteRight& right);
    void Commit() { transaction_.Commit(); }

private:
    CTransaction transaction_;
};

// The record whose rows a write adds or changes: a project, a category, a
// keyword or a department.
struct ParentRow {
    enum class Kind { kProject, kCategory, kKeyword, kDepartment };
    Kind kind;
    int id;
};

// Locks the parent's row for the rest of the running transaction. Every
// write under a record locks it first, and every delete locks the rows it
// removes before it removes any: so a write either ends before the delete
// of its parent begins, or waits for it and finds the parent gone. Throws
// CMySQLError(kRecordGoneError) naming the kind of record then.
void LockParent(IMySQL& db, ParentRow parent);
// The same as statements of a compound statement on the server, which
// refuse the write with that error; `found` is an int variable the compound
// declares.
void AppendParentLock(CSqlText& compound, ParentRow parent, SqlPiece found);
// Runs a locking query (select ... for update) for its locks alone.
void LockRows(IMySQL& db, const CSqlText& sql);
// An update of rows under `parent` (or of its own row), in a write
// transaction of its own that locks the parent first; false when it matched
// no row.
bool UpdateUnder(IMySQL& db, const SignInBinding& signIn, const WriteRight& right, ParentRow parent,
                 const CSqlText& sql);

// Runs an update of a row that should exist; false when it matched none
// (the row was deleted meanwhile, say).
bool UpdateFound(IMySQL& db, const CSqlText& sql);
// The same for operations without a failure value: a CMySQLError then,
// with this message.
inline constexpr wchar_t kUpdatedRowGone[] = L"要修改的记录已不存在";
void RequireUpdateFound(IMySQL& db, const CSqlText& sql);

// Ids joined with ",", for an in-list.
CSqlText& AppendIdList(CSqlText& sql, const std::vector<int>& ids);

// Runs `body`. A CMySQLError is thrown on after `cleanup`; any other
// exception runs `cleanup` and ends as `otherwise` says (a value, or a
// CMySQLError of its own).
template <class Body, class Cleanup, class Otherwise>
auto Guard(Body&& body, Cleanup&& cleanup, Otherwise&& otherwise) -> decltype(body())
{
    try {
        return body();
    } catch (const CMySQLError&) {
        cleanup();
        throw;
    } catch (...) {
        cleanup();
        return otherwise();
    }
}

template <class Result>
auto Returning(Result value)
{
    return [value] { return value; };
}

template <class Result>
auto Throwing(const wchar_t* message)
{
    return [message]() -> Result { throw CMySQLError(message, 0); };
}

// How often an operation runs in all while the server rolls it back for a
// deadlock...
inline constexpr int kLockAttempts = 3;
// ...and how many of those runs may end in a lock-wait time-out: a row held
// that long is held by a colleague's open work, so one more wait is all a
// write is given before it is told.
inline constexpr int kLockWaitAttempts = 2;

// Counts the runs of one operation against those limits.
class LockRetryBudget {
public:
    // True when the server rolled the run that failed with `error` back for
    // a lock (a deadlock, 1213, where it chose this transaction to undo, or
    // a lock-wait time-out, 1205) and another run is within the limits.
    bool AllowsAnotherRunAfter(const CMySQLError& error);

private:
    int runs_ = 1;
    int lockWaits_ = 0;
};

// Runs `attempt`, and again as a whole while the server rolls it back for a
// lock, within LockRetryBudget, as InnoDB advises: the other writer has then
// gone ahead, and this one follows it. After a time-out InnoDB has undone
// the statement alone, so what the transaction did before it is rolled back
// too before the next attempt. Only writes ever get there: reads take no
// locks, so a read that appends rows is never run twice. This is the one
// place a write is run again for a lock: its callers never repeat it, so a
// held row is told within about two lock waits.
template <class Attempt>
auto RunAgainAfterLockFailure(IMySQL& db, Attempt attempt) -> decltype(attempt())
{
    LockRetryBudget budget;
    for (;;) {
        try {
            return attempt();
        } catch (const CMySQLError& error) {
            if (!budget.AllowsAnotherRunAfter(error))
                throw;
        }
        db.Execute("rollback");
    }
}

// Runs an operation's statements for the bound sign-in while it is open;
// its end can stop them on the server meanwhile. The check that it is open
// and the registration are one step: an end either finds the statement
// registered or refuses it. Every operation's transaction that the server
// rolls back for a lock runs again here.
template <class Body>
auto StatementsFor(const SignInBinding& signIn, IMySQL& db, Body& body)
{
    std::optional<SignInStatement> underWay;
    if (const auto bound = signIn.Bound())
        underWay.emplace(*bound, db.ServerThreadId());
    RunStatementStartHook();
    return RunAgainAfterLockFailure(db, [&] { return body(db); });
}

template <class Body, class Otherwise>
auto CDBConnection::Run(Body body, Otherwise otherwise) -> decltype(otherwise())
{
    return Guard(
        [&] {
            if (!mysql_)
                return otherwise();
            // A connection whose server end has gone (the tunnel was
            // restarted, say) is opened again before the statements, which
            // would otherwise fail on it; a statement that failed is sent
            // again only once the server has rolled its transaction back for
            // a lock (StatementsFor), so no write is ever doubled.
            if (!connected_ || !mysql_->IsOpen())
                connect();
            return StatementsFor(signIn_, *mysql_, body);
        },
        [&] { Drop(); }, otherwise);
}

template <class Body, class Otherwise>
auto CDBConnection::RunAndClose(Body body, Otherwise otherwise) -> decltype(otherwise())
{
    auto result = Run(body, otherwise);
    Drop();
    return result;
}

template <class Body, class Otherwise>
auto CDBSession::Run(Body body, Otherwise otherwise) -> decltype(otherwise())
{
    return Guard(
        [&] {
            if (!mysql_)
                return otherwise();
            if (!OpenDatabase(*mysql_, signIn_))
                throw CMySQLError(L"尚未登录", 0);
            auto result = StatementsFor(signIn_, *mysql_, body);
            mysql_->Close();
            return result;
        },
        [&] {
            if (mysql_)
                mysql_->Close();
        },
        otherwise);
}

// Walks a tree depth first from `root`, children in the order `children`
// gives them, each node once: parent links that form a cycle end the walk
// instead of recursing forever. `visit` sees each node after its children
// when `childrenFirst`, else before them.
template <class Children, class Visit>
void WalkTree(int root, Children children, Visit visit, bool childrenFirst)
{
    std::set<int> seen;
    auto walk = [&](auto& self, int id) -> void {
        if (!seen.insert(id).second)
            return;
        if (!childrenFirst)
            visit(id);
        for (int child : children(id))
            self(self, child);
        if (childrenFirst)
            visit(id);
    };
    walk(walk, root);
}
