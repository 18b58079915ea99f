#pragma once

#include <sqlite3.h>

#include <memory>

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Throws the connection's last error as a CSQLiteError.
[[noreturn]] void ThrowSQLiteError(sqlite3* db, int code);

// Prepares exactly one statement: empty SQL and a second statement behind
// the first are refused before anything runs.
StatementPtr PrepareOne(sqlite3* db, const char* sql);
