#include "AccountStore.h"

#include "CodePage.h"
#include "ProgramFolder.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using MYSTRING_QV::CMyString;

namespace {

constexpr char kTableName[] = "AccountManage";
constexpr char kCreateTable[] = "CREATE TABLE AccountManage(Account VARCHAR(50),Password VARCHAR(50),"
                                "GroupID VARCHAR(50),LastLoginTime VARCHAR(50));";
constexpr int kBusyTimeoutMs = 60000;

// One prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Bind(std::initializer_list<std::string_view> values)
    {
        if (!statement_)
            return false;
        int index = 0;
        for (std::string_view value : values)
            if (sqlite3_bind_text(statement_, ++index, value.data(), static_cast<int>(value.size()),
                                  SQLITE_TRANSIENT) != SQLITE_OK)
                return false;
        return true;
    }

    int Step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }

    // A NULL column (or one the row lacks) gives an empty text.
    std::string Text(int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : "";
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// The file exists before SQLite opens it, owner-only: it holds the saved
// accounts, and SQLite gives its journal the same mode.
bool MakeOwnerOnly(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool done = fchmod(fd, 0600) == 0;
    close(fd);
    return done;
}

} // namespace

AccountStore* AccountStore::Instance()
{
    static AccountStore* store = new AccountStore(platform::ConfigFolder() + "/account.key");
    return store;
}

AccountStore::AccountStore(std::string keyPath) : seal_(std::move(keyPath)) {}

AccountStore::~AccountStore()
{
    CloseDatabase();
}

void AccountStore::CloseDatabase()
{
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool AccountStore::Execute(const char* sql, std::initializer_list<std::string_view> values)
{
    Statement statement(db_, sql);
    return statement.Bind(values) && statement.Step() == SQLITE_DONE;
}

int AccountStore::Open(const char* path)
{
    const std::string file = AnsiToUtf8(path ? path : "");
    std::lock_guard guard(lock_);
    CloseDatabase();
    if (!MakeOwnerOnly(file) || sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        CloseDatabase();
        return 0;
    }
    // Every change is synced, journal and file, before it counts as done: with
    // syncs off a power cut in the middle of a save can corrupt the file and
    // lose every saved account. FULL, not NORMAL, since NORMAL is not proof
    // against that with the rollback journal kept here; saves are few.
    sqlite3_exec(db_, "PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    Statement count(db_, "select count(*) from sqlite_master where type='table' and name=?");
    if (!count.Bind({kTableName}) || count.Step() != SQLITE_ROW)
        return 0;
    if (count.Text(0) == "0")
        return Execute(kCreateTable, {}) ? 1 : 0;
    return 1;
}

int AccountStore::LoadAccounts(std::deque<AccountRecord>& accounts)
{
    std::lock_guard guard(lock_);
    if (!db_)
        return 0;
    Statement rows(db_, "SELECT * FROM AccountManage;");
    int step = SQLITE_ERROR;
    while ((step = rows.Step()) == SQLITE_ROW) {
        AccountRecord& account = accounts.emplace_back();
        account.Account = rows.Text(0);
        // A password that cannot be opened (the key is gone) loads empty:
        // the account stays listed, and editing it saves a new one.
        account.Password = seal_.Open(rows.Text(1)).value_or("");
        account.GroupID = rows.Text(2);
        account.LastLoginTime = rows.Text(3);
    }
    return step == SQLITE_DONE ? 1 : 0;
}

int AccountStore::AddAccount(const AccountRecord& account)
{
    std::lock_guard guard(lock_);
    if (!db_)
        return 0;
    const auto password = seal_.Seal(account.Password);
    return password && Execute("INSERT INTO AccountManage VALUES(?,?,?,?);",
                               {account.Account, *password, account.GroupID, account.LastLoginTime})
               ? 1
               : 0;
}

int AccountStore::UpdateAccount(const AccountRecord& account, const char* oldAccount, const char* oldGroupId)
{
    std::lock_guard guard(lock_);
    if (!db_ || !oldAccount || !oldGroupId)
        return 0;
    const auto password = seal_.Seal(account.Password);
    return password && Execute("UPDATE AccountManage SET Account = ? , Password =  ? , GroupID =  ?,"
                               "LastLoginTime =  ? WHERE Account = ? AND GroupID = ?;",
                               {account.Account, *password, account.GroupID, account.LastLoginTime, oldAccount,
                                oldGroupId})
               ? 1
               : 0;
}

int AccountStore::DeleteAccount(const char* account, const char* groupId)
{
    std::lock_guard guard(lock_);
    if (!db_ || !account || !groupId)
        return 0;
    return Execute("DELETE FROM AccountManage WHERE Account = ? AND GroupID = ?;", {account, groupId}) ? 1 : 0;
}

std::string WideToUtf8(const wchar_t* wide)
{
    return codepage::WideToUtf8(wide ? wide : L"");
}

std::string AnsiToUtf8(const char* ansi)
{
    return codepage::WideToUtf8(codepage::AnsiToWide(ansi ? ansi : ""));
}

std::optional<std::string> Utf8ToAnsiExact(const std::string& utf8)
{
    return codepage::WideToAnsiExact(codepage::Utf8ToWide(utf8));
}
