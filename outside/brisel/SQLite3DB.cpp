/*
 * Implements the database object CreateSQLite3 hands out. It owns one connection and passes every
 * SQL text through PrepareOne. The statement then goes either into a CSQLite3Statement or
 * CSQLite3Query that the caller releases, or into a temporary one that is run here.
 */
#include "SQLite3DB.h"

#include "SQLite3Query.h"
#include "SQLite3Statement.h"

#include <new>

namespace {

class CSQLite3DB final : public ISQLite3DB {
public:
    CSQLite3DB() = default;
    CSQLite3DB(const CSQLite3DB&) = delete;
    CSQLite3DB& operator=(const CSQLite3DB&) = delete;
    ~CSQLite3DB() { Close(); }

    void Release() override { delete this; }

    void Close() override
    {
        // With queries or statements still held by the caller the connection
        // is freed only once the last of them is released.
        sqlite3_close_v2(db_);
        // Cleared so that Changes and LastInsertRowId return 0, and later SQL calls throw from
        // PrepareOne.
        db_ = nullptr;
    }

    bool Open(const char* path, int busyTimeoutMs) override
    {
        Close();
        if (!path)
            return false;
        sqlite3* db = nullptr;
        // FULLMUTEX opens the connection in serialized mode, so it may be used from several
        // threads.
        const int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            // A failed open may still have made a handle; it is closed here.
            sqlite3_close_v2(db);
            return false;
        }
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        db_ = db;
        return true;
    }

    void SetBusyTimeout(int ms) override
    {
        if (db_)
            sqlite3_busy_timeout(db_, ms);
    }

    int Changes() override { return db_ ? sqlite3_changes(db_) : 0; }

    long long LastInsertRowId() override { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

    ISQLite3Statement* Prepare(const char* sql) override { return new CSQLite3Statement(db_, PrepareOne(db_, sql)); }

    // The temporary statement is finalized when this call returns or throws.
    int Exec(const char* sql) override { return CSQLite3Statement(db_, PrepareOne(db_, sql)).Exec(); }

    int ExecScalar(const char* sql, int nullValue) override
    {
        CSQLite3Query rows(db_, PrepareOne(db_, sql));
        // The query has already stepped to its first row in its constructor, so Eof here means the
        // SELECT returned nothing.
        return rows.Eof() ? nullValue : rows.GetInt(0, nullValue);
    }

    ISQLite3Query* Query(const char* sql) override { return new CSQLite3Query(db_, PrepareOne(db_, sql)); }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

// nothrow gives null instead of an exception when allocation fails.
extern "C" ISQLite3DB* CreateSQLite3(int /*reserved*/) { return new (std::nothrow) CSQLite3DB; }
