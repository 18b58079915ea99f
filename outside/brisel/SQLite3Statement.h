/*
 * Declares the library's statement object. It keeps the connection for error texts and change
 * counts, and owns the prepared statement until Query hands it to a CSQLite3Query.
 */
#pragma once

#include "SQLite3DB.h"
#include "SQLiteStatementPtr.h"

class CSQLite3Statement final : public ISQLite3Statement {
public:
    CSQLite3Statement(sqlite3* db, StatementPtr statement);
    CSQLite3Statement(const CSQLite3Statement&) = delete;
    CSQLite3Statement& operator=(const CSQLite3Statement&) = delete;
    ~CSQLite3Statement() = default;

    void Release() override;
    void BindInt(int parameter, int value) override;
    void BindInt64(int parameter, long long value) override;
    void BindText(int parameter, const char* utf8) override;
    void BindNull(int parameter) override;
    int Exec() override;
    ISQLite3Query* Query() override;

private:
    // The statement, or a throw once Query has taken it.
    sqlite3_stmt* Live();
    void CheckBind(int rc);

    sqlite3* db_;
    StatementPtr statement_;
};
