#pragma once

#include <stdexcept>
#include <string>

// The in-memory database library of the worker libraries, over SQLite 3.
// Texts go in and come out as UTF-8. Every call runs exactly one statement;
// outside text reaches SQL only as a bound value (Prepare + Bind...).

#define BRISEL_API __attribute__((visibility("default")))

// Thrown by every failing operation. Its type info lives in this library
// and is exported, so a catch in another library sees it.
class BRISEL_API CSQLiteError : public std::runtime_error {
public:
    CSQLiteError(int code, const std::string& message);
    CSQLiteError(const CSQLiteError&) = default;
    CSQLiteError& operator=(const CSQLiteError&) = default;
    ~CSQLiteError() override;

    // SQLite's result code, or 0 for a misuse caught by this library.
    int GetCode() const noexcept { return code_; }

private:
    int code_;
};

// The rows of one SELECT, positioned on the first row. Columns count from 0
// in SELECT order. Texts stay valid until NextRow or Release.
class ISQLite3Query {
public:
    virtual void Release() = 0;
    // True when there is no current row.
    virtual bool Eof() = 0;
    virtual void NextRow() = 0;
    virtual int FieldCount() = 0;
    virtual const char* FieldName(int column) = 0;
    virtual bool FieldIsNull(int column) = 0;
    // -1 when no column has that name.
    virtual int FieldIndex(const char* name) = 0;
    virtual long long GetInt64(int column, long long nullValue) = 0;
    virtual double GetDouble(int column, double nullValue) = 0;
    virtual int GetInt(int column, int nullValue) = 0;
    // One of SQLite's fundamental types (SQLITE_INTEGER … SQLITE_NULL).
    virtual int FieldType(int column) = 0;
    virtual const char* GetString(int column, const char* nullValue) = 0;

protected:
    ISQLite3Query() = default;
    ISQLite3Query(const ISQLite3Query&) = default;
    ISQLite3Query& operator=(const ISQLite3Query&) = default;
    ~ISQLite3Query() = default;
};

// One prepared statement with "?" parameters, numbered from 1. Exec may run
// it again (the bindings stay until bound anew); Query hands the statement
// over to the rows it returns, after which the statement cannot run again.
class ISQLite3Statement {
public:
    virtual void Release() = 0;
    virtual void BindInt(int parameter, int value) = 0;
    virtual void BindInt64(int parameter, long long value) = 0;
    // The text is copied; null binds NULL.
    virtual void BindText(int parameter, const char* utf8) = 0;
    virtual void BindNull(int parameter) = 0;
    // Rows changed.
    virtual int Exec() = 0;
    virtual ISQLite3Query* Query() = 0;

protected:
    ISQLite3Statement() = default;
    ISQLite3Statement(const ISQLite3Statement&) = default;
    ISQLite3Statement& operator=(const ISQLite3Statement&) = default;
    ~ISQLite3Statement() = default;
};

// The operations keep their places: the engines call Release (0), Open (2),
// Exec (7) and Query (9).
class ISQLite3DB {
public:
    // Closes and frees the database.
    virtual void Release() = 0;
    virtual void Close() = 0;
    // A private database (":memory:": empty and in memory). Attached
    // databases are disabled and the schema guarded (defensive mode).
    virtual bool Open(const char* path, int busyTimeoutMs) = 0;
    virtual void SetBusyTimeout(int ms) = 0;
    // Rows changed by the last statement.
    virtual int Changes() = 0;
    virtual long long LastInsertRowId() = 0;
    virtual ISQLite3Statement* Prepare(const char* sql) = 0;
    // Rows changed.
    virtual int Exec(const char* sql) = 0;
    // Column 0 of the first row as an integer; nullValue for NULL or no row.
    virtual int ExecScalar(const char* sql, int nullValue) = 0;
    // Never null.
    virtual ISQLite3Query* Query(const char* sql) = 0;

protected:
    ISQLite3DB() = default;
    ISQLite3DB(const ISQLite3DB&) = default;
    ISQLite3DB& operator=(const ISQLite3DB&) = default;
    ~ISQLite3DB() = default;
};

// A new, unopened database; null when allocation fails. The argument is
// unused (callers pass 0).
extern "C" BRISEL_API ISQLite3DB* CreateSQLite3(int reserved);
