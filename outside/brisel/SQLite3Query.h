#pragma once

#include "SQLite3DB.h"
#include "SQLiteStatementPtr.h"

class CSQLite3Query final : public ISQLite3Query {
public:
    // Steps to the first row; throws when that fails.
    CSQLite3Query(sqlite3* db, StatementPtr statement);
    CSQLite3Query(const CSQLite3Query&) = delete;
    CSQLite3Query& operator=(const CSQLite3Query&) = delete;
    ~CSQLite3Query() = default;

    void Release() override;
    bool Eof() override;
    void NextRow() override;
    int FieldCount() override;
    const char* FieldName(int column) override;
    bool FieldIsNull(int column) override;
    int FieldIndex(const char* name) override;
    long long GetInt64(int column, long long nullValue) override;
    double GetDouble(int column, double nullValue) override;
    int GetInt(int column, int nullValue) override;
    int FieldType(int column) override;
    const char* GetString(int column, const char* nullValue) override;

private:
    void Step();
    // Throws for a column out of range; `needsRow` also when there is none.
    int Checked(int column, bool needsRow = true);

    sqlite3* db_;
    StatementPtr statement_;
    bool eof_ = false;
};
