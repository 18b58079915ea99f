/*
 * Defines the library's exception and the two helpers the other files use: one turns a result code
 * into a throw, the other turns a SQL text into exactly one prepared statement.
 */
#include "SQLite3DB.h"
#include "SQLiteStatementPtr.h"

CSQLiteError::CSQLiteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

CSQLiteError::~CSQLiteError() = default;

void ThrowSQLiteError(sqlite3* db, int code)
{
    // Without a connection, SQLite's generic text for the code is used.
    throw CSQLiteError(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

StatementPtr PrepareOne(sqlite3* db, const char* sql)
{
    if (!db)
        throw CSQLiteError(0, "the database is not open");
    if (!sql)
        throw CSQLiteError(0, "no SQL text");
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, &tail);
    // Owned before rc is checked, so a throw finalizes it.
    StatementPtr statement(raw);
    if (rc != SQLITE_OK)
        ThrowSQLiteError(db, rc);
    if (!statement)
        throw CSQLiteError(0, "the SQL text holds no statement");
    sqlite3_stmt* rawSecond = nullptr;
    // A tail of only white space or comments prepares to no statement. "SELECT 1; " passes, while
    // "SELECT 1; SELECT 2" throws.
    rc = sqlite3_prepare_v2(db, tail, -1, &rawSecond, nullptr);
    StatementPtr second(rawSecond);
    if (rc != SQLITE_OK || second)
        throw CSQLiteError(0, "the SQL text holds more than one statement");
    return statement;
}
