/*
 * Reads the rows of one prepared SELECT. The constructor takes ownership of the statement and
 * steps once, and eof_ records whether there is a current row. Value reads go through FieldIsNull,
 * FieldType and Checked, so a bad index or a read with no current row throws before SQLite is
 * asked.
 */
#include "SQLite3Query.h"

#include <cstring>

CSQLite3Query::CSQLite3Query(sqlite3* db, StatementPtr statement) : db_(db), statement_(std::move(statement))
{
    Step();
}

void CSQLite3Query::Release() { delete this; }

bool CSQLite3Query::Eof() { return eof_; }

void CSQLite3Query::NextRow()
{
    // Past the last row this is a no-op; a finished statement is not stepped again.
    if (!eof_)
        Step();
}

int CSQLite3Query::FieldCount() { return sqlite3_column_count(statement_.get()); }

const char* CSQLite3Query::FieldName(int column)
{
    // Names need no current row, so they can be read for a SELECT that returned nothing.
    return sqlite3_column_name(statement_.get(), Checked(column, false));
}

bool CSQLite3Query::FieldIsNull(int column) { return FieldType(column) == SQLITE_NULL; }

int CSQLite3Query::FieldIndex(const char* name)
{
    // The first column with exactly that name wins; a null name gives -1.
    for (int column = 0; name && column < FieldCount(); ++column) {
        if (std::strcmp(sqlite3_column_name(statement_.get(), column), name) == 0)
            return column;
    }
    return -1;
}

long long CSQLite3Query::GetInt64(int column, long long nullValue)
{
    return FieldIsNull(column) ? nullValue : sqlite3_column_int64(statement_.get(), column);
}

double CSQLite3Query::GetDouble(int column, double nullValue)
{
    return FieldIsNull(column) ? nullValue : sqlite3_column_double(statement_.get(), column);
}

int CSQLite3Query::GetInt(int column, int nullValue)
{
    return FieldIsNull(column) ? nullValue : sqlite3_column_int(statement_.get(), column);
}

int CSQLite3Query::FieldType(int column) { return sqlite3_column_type(statement_.get(), Checked(column)); }

const char* CSQLite3Query::GetString(int column, const char* nullValue)
{
    if (FieldIsNull(column))
        return nullValue;
    // The text is owned by the statement and is valid only until the next step or Release.
    return reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
}

void CSQLite3Query::Step()
{
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW)
        return;
    // Set before any throw, so a caught error leaves the query at its end.
    eof_ = true;
    if (rc != SQLITE_DONE)
        ThrowSQLiteError(db_, rc);
}

int CSQLite3Query::Checked(int column, bool needsRow)
{
    if (column < 0 || column >= FieldCount())
        throw CSQLiteError(SQLITE_RANGE, "column index out of range");
    if (needsRow && eof_)
        throw CSQLiteError(SQLITE_MISUSE, "no current row");
    return column;
}
