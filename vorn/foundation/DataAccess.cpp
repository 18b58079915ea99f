/*
 * Shared helpers of the data-access classes: opening a connection for a sign-in, reading typed
 * fields, transactions that roll back unless committed, and the checks every write makes. A write
 * starts a CWriteTransaction, which checks the account's right, then locks its parent row with
 * LockParent, runs its statements and commits. Row locks taken on the way hold until commit or
 * rollback. AppendRightCheck and AppendParentLock put the same checks into a compound statement
 * that signals the refusal on the server instead of throwing.
 */
#include "DataAccess.h"

#include "CodePage.h"
#include "Session.h"

#include <mysqld_error.h>

using MYSTRING_QV::CMyString;

// An incomplete account gives false without connecting. Otherwise the call connects to the local
// tunnel port and selects `database`, or the account's own database when that is null.
bool OpenDatabase(IMySQL& db, SignInBinding& signIn, const char* database)
{
    const SignInAdmission admission = signIn.Admit();
    const DbAccount& account = admission.Account();
    if (!account.Complete())
        return false;
    db.Connect("127.0.0.1", GetTunnelPort(), account.user.c_str(), account.password.c_str());
    db.SelectDb(database ? database : account.database.c_str());
    return true;
}

std::string TextField(IMySqlQuery& row, unsigned index) { return CMyString::Utf8ToAnsi(row.GetField(index)); }

// atoi gives 0 for text that does not start with a number.
int IntField(IMySqlQuery& row, unsigned index) { return std::atoi(row.GetField(index)); }

int FirstNumber(IMySQL& db, const CSqlText& sql, int none)
{
    int number = none;
    FirstRow(db, sql, [&](IMySqlQuery& row) { number = IntField(row, 0); });
    return number;
}

std::vector<int> IdColumn(IMySQL& db, const CSqlText& sql)
{
    std::vector<int> ids;
    ForEachRow(db, sql, [&](IMySqlQuery& row) { ids.push_back(IntField(row, 0)); });
    return ids;
}

int InsertedId(IMySQL& db, SqlPiece query) { return FirstNumber(db, CSqlText(db) << query, -1); }

CTransaction::CTransaction(IMySQL& db) : db_(db) { db_.Execute("start transaction"); }

// Commit sets done_ only after the commit statement ran, so a commit that throws still leads to
// the rollback attempt here.
CTransaction::~CTransaction()
{
    if (done_)
        return;
    try {
        db_.Execute("rollback");
    } catch (...) {
        // The connection is gone, which rolls the transaction back as well.
    }
}

void CTransaction::Commit()
{
    db_.Execute("commit");
    done_ = true;
}

// Administrators always pass. For a project, the ';'-separated projectincharge list becomes
// comma-separated for find_in_set: "3;7" turns into "3,7", where 7 is found at position 2. For
// categories and keywords, the account passes when none of the named records lies in a project
// outside its list.
void WriteRight::AppendCondition(CSqlText& sql) const
{
    switch (kind_) {
    case Kind::kAdministrator:
        sql << "isadmin=1";
        return;
    case Kind::kProject:
        sql << "(isadmin=1 or find_in_set(" << ids_.front() << ", replace(projectincharge, ';', ',')) > 0)";
        return;
    case Kind::kCategory:
        sql << "(isadmin=1 or not exists (select 1 from category where categoryid=" << ids_.front();
        break;
    case Kind::kKeywords:
        sql << "(isadmin=1 or not exists (select 1 from word join category on category.categoryid=word.categoryid "
               "where word.wordid in (";
        AppendIdList(sql, ids_) << ")";
        break;
    }
    // A record that is gone names no project: its write finds it gone.
    sql << " and find_in_set(category.projectid, replace(user.projectincharge, ';', ',')) = 0))";
}

namespace {

// The login the writes of the sign-in are checked for; empty for none.
std::string StaffOf(const SignInBinding& signIn)
{
    // An empty login makes RequireRight and AppendRightCheck skip their check.
    const auto bound = signIn.Bound();
    return bound ? SignInStaff(*bound) : std::string();
}

std::string RightsGoneReason(const std::string& staff)
{
    return codepage::WideToAnsi(L"账户“" + codepage::AnsiToWide(staff) + L"”已被删除，或已没有这项操作的权限");
}

// "select count(*) [into <found>] from user where ... lock in share mode":
// 1 while the account has the right.
void AppendRightQuery(CSqlText& sql, const std::string& staff, const WriteRight& right,
                      std::optional<SqlPiece> found = {})
{
    sql << "select count(*)";
    if (found)
        sql << " into " << *found;
    sql << " from user where userid=" << Quote(staff) << " and ";
    right.AppendCondition(sql);
    // The share lock stops other transactions from changing or deleting the user row until this
    // one ends, so the right cannot be lost between the check and the commit.
    sql << " lock in share mode";
}

} // namespace

void RequireRight(IMySQL& db, const SignInBinding& signIn, const WriteRight& right)
{
    const std::string staff = StaffOf(signIn);
    if (staff.empty())
        return;
    CSqlText sql(db);
    AppendRightQuery(sql, staff, right);
    // No row counts as 0, so an account that is gone is refused like one without the right.
    if (FirstNumber(db, sql, 0) == 0)
        throw CMySQLError(RightsGoneReason(staff).c_str(), kRightsGoneError);
}

void AppendRightCheck(CSqlText& compound, const SignInBinding& signIn, const WriteRight& right, SqlPiece found)
{
    const std::string staff = StaffOf(signIn);
    if (staff.empty())
        return;
    AppendRightQuery(compound, staff, right, found);
    // The count lands in the variable `found`, and sqlstate 45000 raises the error on the server
    // with kRightsGoneError as its number. The trailing "; " lets further statements follow.
    compound << "; if " << found << " = 0 then signal sqlstate '45000' set mysql_errno = " << kRightsGoneError
             << ", message_text = " << Quote(RightsGoneReason(staff)) << "; end if; ";
}

CWriteTransaction::CWriteTransaction(IMySQL& db, const SignInBinding& signIn, const WriteRight& right)
    : transaction_(db)
{
    // The transaction starts before the check so that the user row's share lock lasts until commit
    // or rollback.
    RequireRight(db, signIn, right);
}

namespace {

// Where a parent's row lives, and what a write under it is refused with
// once it is gone.
struct ParentTable {
    SqlPiece table;
    SqlPiece key;
    const wchar_t* gone;
};

ParentTable TableOf(ParentRow::Kind kind)
{
    switch (kind) {
    case ParentRow::Kind::kProject:
        return {"project", "projectid", L"项目已被删除"};
    case ParentRow::Kind::kCategory:
        return {"category", "categoryid", L"分类已被删除"};
    case ParentRow::Kind::kDepartment:
        return {"department", "ID", L"部门已被删除"};
    case ParentRow::Kind::kKeyword:
        break;
    }
    return {"word", "wordid", L"关键词已被删除"};
}

} // namespace

void LockParent(IMySQL& db, ParentRow parent)
{
    const ParentTable table = TableOf(parent.kind);
    CSqlText sql(db);
    // For update keeps the parent locked until the transaction ends, so a delete of it waits for
    // this write; a row already gone throws with the table's text.
    sql << "select " << table.key << " from " << table.table << " where " << table.key << "=" << parent.id
        << " for update";
    if (!FirstRow(db, sql, [](IMySqlQuery&) {}))
        throw CMySQLError(table.gone, kRecordGoneError);
}

void AppendParentLock(CSqlText& compound, ParentRow parent, SqlPiece found)
{
    const ParentTable table = TableOf(parent.kind);
    compound << "select count(*) into " << found << " from " << table.table << " where " << table.key << "="
             << parent.id << " for update; if " << found << " = 0 then signal sqlstate '45000' set mysql_errno = "
             << kRecordGoneError << ", message_text = " << Quote(codepage::WideToAnsi(table.gone)) << "; end if; ";
}

void LockRows(IMySQL& db, const CSqlText& sql)
{
    // The rows are read and dropped; the locking comes from the statement's own "for update".
    ForEachRow(db, sql, [](IMySqlQuery&) {});
}

bool UpdateUnder(IMySQL& db, const SignInBinding& signIn, const WriteRight& right, ParentRow parent,
                 const CSqlText& sql)
{
    CWriteTransaction transaction(db, signIn, right);
    LockParent(db, parent);
    const bool found = UpdateFound(db, sql);
    transaction.Commit();
    return found;
}

// Only errors IsLockRefusal accepts may run again. Each call counts one more run, and lock-wait
// time-outs are also counted on their own. A further run is refused once the runs pass
// kLockAttempts or the time-outs reach kLockWaitAttempts.
bool LockRetryBudget::AllowsAnotherRunAfter(const CMySQLError& error)
{
    if (!IsLockRefusal(error.code))
        return false;
    if (error.code == ER_LOCK_WAIT_TIMEOUT)
        ++lockWaits_;
    return ++runs_ <= kLockAttempts && lockWaits_ < kLockWaitAttempts;
}

bool UpdateFound(IMySQL& db, const CSqlText& sql) { return db.Execute(sql.c_str()) > 0; }

void RequireUpdateFound(IMySQL& db, const CSqlText& sql)
{
    if (!UpdateFound(db, sql))
        throw CMySQLError(kUpdatedRowGone, 0);
}

CSqlText& AppendIdList(CSqlText& sql, const std::vector<int>& ids)
{
    // Ids go out comma-separated, so {4, 9} becomes "4,9"; an empty list appends nothing.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            sql << ",";
        sql << ids[i];
    }
    return sql;
}

CDBConnection::CDBConnection() : mysql_(CreateMySQL()) {}

CDBConnection::CDBConnection(SignInId signIn) : signIn_(signIn), mysql_(CreateMySQL()) {}

CDBConnection::~CDBConnection()
{
    if (mysql_)
        mysql_->Release();
}

bool CDBConnection::connect()
{
    if (!OpenDatabase(*mysql_, signIn_))
        return false;
    // Set only after a successful connect; Drop clears it again after closing.
    connected_ = true;
    return true;
}

void CDBConnection::close()
{
    if (mysql_)
        mysql_->Close();
}

void CDBConnection::Drop()
{
    close();
    connected_ = false;
}

CDBSession::CDBSession() : mysql_(CreateMySQL()) {}

CDBSession::~CDBSession()
{
    if (mysql_)
        mysql_->Release();
}

// Needs both a client object and a complete account.
bool CDBSession::SignedIn() { return mysql_ && signIn_.Admit().Account().Complete(); }
