/*
 * Wraps one prepared statement for binding and running. Query moves the statement into a
 * CSQLite3Query, after which Live throws for every other call on this object.
 */
#include "SQLite3Statement.h"

#include "SQLite3Query.h"

CSQLite3Statement::CSQLite3Statement(sqlite3* db, StatementPtr statement) : db_(db), statement_(std::move(statement)) {}

void CSQLite3Statement::Release() { delete this; }

void CSQLite3Statement::BindInt(int parameter, int value) { CheckBind(sqlite3_bind_int(Live(), parameter, value)); }

void CSQLite3Statement::BindInt64(int parameter, long long value)
{
    CheckBind(sqlite3_bind_int64(Live(), parameter, value));
}

void CSQLite3Statement::BindText(int parameter, const char* utf8)
{
    if (!utf8) {
        BindNull(parameter);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may be freed right after
    // the call.
    CheckBind(sqlite3_bind_text(Live(), parameter, utf8, -1, SQLITE_TRANSIENT));
}

void CSQLite3Statement::BindNull(int parameter) { CheckBind(sqlite3_bind_null(Live(), parameter)); }

int CSQLite3Statement::Exec()
{
    sqlite3_stmt* statement = Live();
    int rc = SQLITE_ROW;
    // Any rows the statement yields are stepped through and dropped until it reports done or an
    // error.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        // The message is taken before the reset. The reset readies the statement to run again,
        // keeping its bindings.
        const CSQLiteError error(rc, sqlite3_errmsg(db_));
        sqlite3_reset(statement);
        throw error;
    }
    sqlite3_reset(statement);
    return sqlite3_changes(db_);
}

ISQLite3Query* CSQLite3Statement::Query()
{
    // Checked first, so a second Query throws instead of giving a query a null statement.
    Live();
    return new CSQLite3Query(db_, std::move(statement_));
}

sqlite3_stmt* CSQLite3Statement::Live()
{
    if (!statement_)
        throw CSQLiteError(SQLITE_MISUSE, "the statement was handed to its query already");
    return statement_.get();
}

void CSQLite3Statement::CheckBind(int rc)
{
    if (rc != SQLITE_OK)
        ThrowSQLiteError(db_, rc);
}
