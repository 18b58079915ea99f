#pragma once

#include "MyString.h"
#include "PasswordSeal.h"

#include <deque>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

// One account saved on this computer; all four texts UTF-8.
struct AccountRecord {
    MYSTRING_QV::CMyString Account;
    MYSTRING_QV::CMyString Password;
    MYSTRING_QV::CMyString GroupID;
    // "YYYY-MM-DD hh:mm:ss" of the last sign-in that reached the database
    // check; empty for an account that never got that far.
    MYSTRING_QV::CMyString LastLoginTime;
};

// The accounts the sign-in dialog remembers, in the SQLite file Account.db
// (table AccountManage, no key: the pair of account name and group id names
// an account by the dialog's convention). Values are always bound, never
// put into the SQL text. Passwords are stored sealed (CPasswordSeal); plain
// ones of older files are read as they are and sealed when saved again.
// Every operation answers 1 for success and 0 for failure and throws
// nothing; one lock serialises them.
class AccountStore {
public:
    // The program's store, made on first use and never destroyed; its key
    // lives in the user's config folder.
    static AccountStore* Instance();

    explicit AccountStore(std::string keyPath);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens or creates the file (`path` in the program's code page; a new
    // file is owner-only, an older one is made so) and its table. A store
    // already open lets its file go first.
    int Open(const char* path);
    // Appends every saved account in the table's order; a load that fails
    // part-way leaves what it appended.
    int LoadAccounts(std::deque<AccountRecord>& accounts);
    int AddAccount(const AccountRecord& account);
    // Rewrites every saved row of the old pair; no such row is no failure.
    int UpdateAccount(const AccountRecord& account, const char* oldAccount, const char* oldGroupId);
    // Deletes every saved row of the pair.
    int DeleteAccount(const char* account, const char* groupId);

private:
    void CloseDatabase();
    bool Execute(const char* sql, std::initializer_list<std::string_view> values);

    std::mutex lock_;
    sqlite3* db_ = nullptr;
    CPasswordSeal seal_;
};

// The conversions of the store and the sign-in dialogs.
std::string WideToUtf8(const wchar_t* wide);
std::string AnsiToUtf8(const char* ansi);
// The text in GBK, or nothing when GBK cannot hold it: how account names
// and passwords reach the database, where a '?' in place of a character
// would name another account or match another password.
std::optional<std::string> Utf8ToAnsiExact(const std::string& utf8);
