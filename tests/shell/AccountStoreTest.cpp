// The saved-account store against real SQLite files, and the sealing of its
// passwords.
#include "AccountStore.h"
#include "PasswordSeal.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Gives a record field's text as a std::string reference, so EXPECT_EQ compares it with string
// literals and prints it readably when a check fails.
const std::string& Text(const MYSTRING_QV::CMyString& text)
{
    return text;
}

// The file as another program sees it.
class RawFile {
public:
    // sqlite3_open creates the file when it is absent, so tests can lay out a file before the
    // store under test ever opens it.
    explicit RawFile(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawFile() { sqlite3_close(db_); }

    // Runs one query and returns every row, with each column read back as text.
    std::vector<std::vector<std::string>> Rows(const char* sql)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* statement = nullptr;
        // EXPECT rather than ASSERT because this function returns a value. If preparing fails, the
        // statement stays null: sqlite3_step then reports misuse, the loop ends, and finalizing
        // null does nothing.
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                // A NULL column becomes the word NULL, so a test can tell it apart from empty
                // text.
                row.push_back(text ? text : "NULL");
            }
        }
        sqlite3_finalize(statement);
        return rows;
    }
    // A failed ASSERT here returns only from Exec, not from the test that called it.
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK); }

private:
    sqlite3* db_ = nullptr;
};

// Returns just the permission bits of the file; a regular file with mode 0100600, for example,
// yields 0600.
unsigned Mode(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// While it lives, every SQLite file opened through the default VFS goes
// through this one, which counts the syncs asked of the database files and
// of their rollback journals: what keeps a saved file whole when the power
// fails in the middle of a write.
class SyncCounter {
public:
    // Copying the default VFS whole keeps every method except xOpen pointing at the real
    // implementation.
    SyncCounter() : real_(sqlite3_vfs_find(nullptr)), vfs_(*real_)
    {
        vfs_.zName = "sync-counter";
        // SQLite allocates this many bytes for each open file: the File header comes first, and
        // the real VFS's own state sits right after it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        // The second argument makes this the default VFS, so a store that opens its file without
        // naming a VFS gets this one.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCounter()
    {
        // Once this VFS is unregistered, registering the real one again as default puts things
        // back as they were before, for the tests that follow.
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    SyncCounter(const SyncCounter&) = delete;
    SyncCounter& operator=(const SyncCounter&) = delete;

    // Callers read and reset these counts directly, as the journal test does before each change.
    int databaseSyncs = 0;
    int journalSyncs = 0;

private:
    // The real file's state follows this header in the space SQLite gives.
    struct File {
        sqlite3_file base;
        SyncCounter* counter;
        // The open flags, kept so Sync can tell the main database file from its rollback journal.
        int flags;
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->Real(); }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* self = static_cast<SyncCounter*>(vfs->pAppData);
        auto* wrapper = reinterpret_cast<File*>(file);
        // Both method pointers start null. If the real open leaves its pointer unset, the
        // wrapper's pointer stays null too, and SQLite then does not close the wrapper.
        wrapper->base.pMethods = nullptr;
        wrapper->Real()->pMethods = nullptr;
        const int rc = self->real_->xOpen(self->real_, name, wrapper->Real(), flags, outFlags);
        // The check is on the real file's methods rather than on rc, so any file the real VFS set
        // up still has its close passed through.
        if (wrapper->Real()->pMethods) {
            wrapper->counter = self;
            wrapper->flags = flags;
            // Only files the real VFS opened get the counting methods; all other calls pass
            // straight to the real file.
            wrapper->base.pMethods = &kMethods;
        }
        return rc;
    }

    // Counts the sync under the kind of file it was opened as. Other files, such as temporary
    // ones, match neither flag and are not counted. The sync itself always reaches the real file.
    static int Sync(sqlite3_file* file, int flags)
    {
        auto* wrapper = reinterpret_cast<File*>(file);
        if (wrapper->flags & SQLITE_OPEN_MAIN_DB)
            ++wrapper->counter->databaseSyncs;
        if (wrapper->flags & SQLITE_OPEN_MAIN_JOURNAL)
            ++wrapper->counter->journalSyncs;
        return Real(file)->pMethods->xSync(Real(file), flags);
    }

    // Version 1: no shared memory and no memory mapping, so every write and
    // sync passes here.
    static constexpr sqlite3_io_methods kMethods = {
        1,
        [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
        [](sqlite3_file* f, void* to, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), to, n, at); },
        [](sqlite3_file* f, const void* from, int n, sqlite3_int64 at) {
            return Real(f)->pMethods->xWrite(Real(f), from, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
        &Sync,
        [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
        [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
};

// Builds a record in field order: name, password, group, last login time. The time is empty unless
// one is given.
AccountRecord Account(const char* name, const char* password, const char* group, const char* time = "")
{
    return {name, password, group, time};
}

class Store : public ::testing::Test {
protected:
    // Reads back through the fixture's own store, which the test must already have opened.
    std::deque<AccountRecord> Load() { return Loaded(store); }
    // What another store (another start, another key) reads from the file.
    std::deque<AccountRecord> LoadFrom(AccountStore& other)
    {
        EXPECT_EQ(other.Open(file.c_str()), 1);
        return Loaded(other);
    }
    // The store reports success with 1. The check uses EXPECT because the function returns a
    // value.
    static std::deque<AccountRecord> Loaded(AccountStore& from)
    {
        std::deque<AccountRecord> accounts;
        EXPECT_EQ(from.LoadAccounts(accounts), 1);
        return accounts;
    }

    // Declared before the file, key and store members, because those are initialised from the
    // folder in this order.
    TempFolder folder;
    const std::string file = folder / "Account.db";
    const std::string key = folder / "account.key";
    // Constructed with the key path only; no database file is touched until a test calls Open.
    AccountStore store{key};
};

TEST_F(Store, FirstStartMakesAnOwnerOnlyFileWithTheTableAndASecondListsItsRows)
{
    ASSERT_EQ(store.Open(file.c_str()), 1);
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(RawFile(file).Rows("select sql from sqlite_master where name='AccountManage'"),
              (std::vector<std::vector<std::string>>{
                  {"CREATE TABLE AccountManage(Account VARCHAR(50),Password VARCHAR(50),GroupID VARCHAR(50),"
                   "LastLoginTime VARCHAR(50))"}}));
    EXPECT_TRUE(Load().empty());
    ASSERT_EQ(store.AddAccount(Account("admin", "pw", "1", "2014-03-07 09:15:00")), 1);

    // A second store with the same key path reads back the plain password, so the seal survives a
    // restart.
    AccountStore again(key);
    const auto accounts = LoadFrom(again);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(Text(accounts[0].Account), "admin");
    EXPECT_EQ(Text(accounts[0].Password), "pw");
    EXPECT_EQ(Text(accounts[0].GroupID), "1");
    EXPECT_EQ(Text(accounts[0].LastLoginTime), "2014-03-07 09:15:00");
}

// A power cut in the middle of a save must not cost the saved accounts:
// every change reaches the disk through the journal before it counts.
TEST_F(Store, EveryChangeIsSyncedThroughItsJournal)
{
    // The counter must exist before the store opens its file; otherwise that file would go through
    // the real VFS and nothing would be counted.
    SyncCounter syncs;
    AccountStore opened(key);
    ASSERT_EQ(opened.Open(file.c_str()), 1);
    const std::pair<const char*, std::function<int()>> changes[] = {
        {"add", [&] { return opened.AddAccount(Account("admin", "pw", "1")); }},
        {"update", [&] { return opened.UpdateAccount(Account("admin", "pw2", "1"), "admin", "1"); }},
        {"delete", [&] { return opened.DeleteAccount("admin", "1"); }},
    };
    for (const auto& [name, change] : changes) {
        // Reset for each change, so each one must show its own syncs.
        syncs.databaseSyncs = syncs.journalSyncs = 0;
        ASSERT_EQ(change(), 1) << name;
        // The journal's content, then its header that makes it count: a
        // journal synced once may be played back half written after a cut.
        EXPECT_GE(syncs.journalSyncs, 2) << name;
        EXPECT_GT(syncs.databaseSyncs, 0) << name;
    }
}

TEST_F(Store, AnOlderFileOpenToOthersIsMadeOwnerOnly)
{
    // The temporary RawFile is closed at the end of this statement, leaving a file that already
    // holds an unrelated table.
    RawFile(file).Exec("create table other(x)");
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(store.Open(file.c_str()), 1);
    EXPECT_EQ(Mode(file), 0600u);
}

TEST_F(Store, AFileThatCannotBeOpenedAnswersZeroAndEveryOperationAfterIt)
{
    // The folder has no missing subdirectory, so SQLite cannot create the file there.
    EXPECT_EQ(store.Open((folder / "missing/Account.db").c_str()), 0);
    std::deque<AccountRecord> accounts;
    EXPECT_EQ(store.LoadAccounts(accounts), 0);
    EXPECT_EQ(store.AddAccount(Account("a", "b", "1")), 0);
    EXPECT_EQ(store.DeleteAccount("a", "1"), 0);
}

// Values that would change a statement spliced together from them, and one
// longer than the statements' old 1022-character limit.
TEST_F(Store, ValuesAreKeptAsTheyAreWhateverTheyHold)
{
    ASSERT_EQ(store.Open(file.c_str()), 1);
    // 2000 characters, well past the old 1022-character limit.
    const std::string longPassword(2000, 'p');
    const std::vector<AccountRecord> hostile = {
        Account("o'brien", "it's", "1"),
        Account("x', 'y', 'z', 'w'); drop table AccountManage; --", "' or '1'='1", "2"),
        Account("long", longPassword.c_str(), "3"),
        Account("张丽", "密码'\"\\", "集团"),
    };
    for (const AccountRecord& account : hostile)
        ASSERT_EQ(store.AddAccount(account), 1) << account.Account;

    const auto loaded = Load();
    ASSERT_EQ(loaded.size(), hostile.size());
    // The check relies on rows loading in the order they were added.
    for (size_t i = 0; i < hostile.size(); ++i) {
        EXPECT_EQ(Text(loaded[i].Account), Text(hostile[i].Account));
        EXPECT_EQ(Text(loaded[i].Password), Text(hostile[i].Password));
        EXPECT_EQ(Text(loaded[i].GroupID), Text(hostile[i].GroupID));
    }

    // An update with a long value keeps its WHERE: only the named row changes.
    AccountRecord changed = Account("long", (longPassword + "!").c_str(), "3", "2014-03-08 10:00:00");
    ASSERT_EQ(store.UpdateAccount(changed, "long", "3"), 1);
    const auto after = Load();
    // Index 2 is the long account; the two checks after it show its neighbours kept their
    // passwords.
    EXPECT_EQ(Text(after[2].Password), longPassword + "!");
    EXPECT_EQ(Text(after[0].Password), "it's");
    EXPECT_EQ(Text(after[1].Password), "' or '1'='1");
    ASSERT_EQ(store.DeleteAccount("o'brien", "1"), 1);
    EXPECT_EQ(Load().size(), hostile.size() - 1);
}

TEST_F(Store, PasswordsAreStoredSealedUnderAnOwnerOnlyKey)
{
    ASSERT_EQ(store.Open(file.c_str()), 1);
    ASSERT_EQ(store.AddAccount(Account("admin", "Secret-Pass-1", "1")), 1);
    ASSERT_EQ(store.AddAccount(Account("other", "Secret-Pass-1", "1")), 1);
    // The key file exists and is owner-only by the time a password has been sealed.
    EXPECT_EQ(Mode(key), 0600u);
    const auto rows = RawFile(file).Rows("select Password from AccountManage");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row[0].find("Secret-Pass-1"), std::string::npos) << row[0];
        EXPECT_TRUE(CPasswordSeal::IsSealed(row[0])) << row[0];
    }
    // The same password gives different stored text, so equal passwords cannot be spotted by
    // comparing rows.
    EXPECT_NE(rows[0][0], rows[1][0]) << "each seal has its own nonce";
}

TEST_F(Store, ALegacyPlainRowIsReadAsItIsAndSealedOnItsNextSave)
{
    {
        // The block closes this connection before the store opens the same file.
        RawFile legacy(file);
        legacy.Exec("CREATE TABLE AccountManage(Account VARCHAR(50),Password VARCHAR(50),GroupID VARCHAR(50),"
                    "LastLoginTime VARCHAR(50));");
        legacy.Exec("INSERT INTO AccountManage VALUES('admin','Plain-Pass-1','1',NULL);");
    }
    ASSERT_EQ(store.Open(file.c_str()), 1);
    auto accounts = Load();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(Text(accounts[0].Password), "Plain-Pass-1");
    EXPECT_EQ(Text(accounts[0].LastLoginTime), "") << "NULL loads as an empty time";

    accounts[0].LastLoginTime = "2014-03-07 09:15:00";
    // Saving the row again is what seals its plain password; the load afterwards still gives the
    // plain text.
    ASSERT_EQ(store.UpdateAccount(accounts[0], "admin", "1"), 1);
    const auto stored = RawFile(file).Rows("select Password, LastLoginTime from AccountManage");
    EXPECT_TRUE(CPasswordSeal::IsSealed(stored.at(0)[0])) << stored[0][0];
    EXPECT_EQ(stored[0][1], "2014-03-07 09:15:00");
    EXPECT_EQ(Text(Load().at(0).Password), "Plain-Pass-1");
}

TEST_F(Store, APasswordSealedUnderAnotherKeyLoadsEmptyAndTheAccountStaysListed)
{
    ASSERT_EQ(store.Open(file.c_str()), 1);
    ASSERT_EQ(store.AddAccount(Account("admin", "Secret-Pass-1", "1")), 1);

    // A key path that differs from the one the file's passwords were sealed under.
    AccountStore stranger(folder / "other.key");
    const auto accounts = LoadFrom(stranger);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(Text(accounts[0].Account), "admin");
    // The password that cannot be opened comes back empty instead of failing the whole load.
    EXPECT_EQ(Text(accounts[0].Password), "");
}

TEST_F(Store, TheSameNameInTwoGroupsIsTwoAccountsAndAnUpdateOfNoRowStillAnswersOne)
{
    ASSERT_EQ(store.Open(file.c_str()), 1);
    ASSERT_EQ(store.AddAccount(Account("admin", "a", "1")), 1);
    ASSERT_EQ(store.AddAccount(Account("admin", "b", "2")), 1);

    // No row matches nobody in group 9, yet the update still answers 1.
    EXPECT_EQ(store.UpdateAccount(Account("nobody", "x", "9"), "nobody", "9"), 1);
    // Renames only the admin row in group 2; the admin in group 1 keeps its name and password.
    ASSERT_EQ(store.UpdateAccount(Account("root", "c", "2"), "admin", "2"), 1);
    auto accounts = Load();
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(Text(accounts[0].Account), "admin");
    EXPECT_EQ(Text(accounts[0].Password), "a");
    EXPECT_EQ(Text(accounts[1].Account), "root");

    ASSERT_EQ(store.DeleteAccount("admin", "1"), 1);
    accounts = Load();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(Text(accounts[0].Account), "root");
}

TEST(PasswordSeal, OpensOnlyWhatItsKeySealedAndPassesUnmarkedTextThrough)
{
    TempFolder folder;
    CPasswordSeal seal(folder / "k");
    // value_or("?") tells a nullopt result apart from an opened value.
    EXPECT_EQ(seal.Open("plain text").value_or("?"), "plain text") << "nothing is made to read a plain value";
    const auto sealed = seal.Seal("密码");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(seal.Open(*sealed).value_or("?"), "密码");

    std::string damaged = *sealed;
    // Swaps the last character for A, or for B when it already is A, so the string always changes.
    damaged.back() = damaged.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(seal.Open(damaged));
    // A sealed prefix with nothing after it is refused, not passed through as plain text.
    EXPECT_FALSE(seal.Open("sealed:v1:"));
    EXPECT_FALSE(CPasswordSeal(folder / "other").Open(*sealed)) << "no key: nothing opens";
    // The key's folder does not exist, so no key file can be created and sealing yields nothing.
    EXPECT_FALSE(CPasswordSeal(folder / "missing/k").Seal("x")) << "no key can be made";
}

} // namespace
