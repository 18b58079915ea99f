/*
 * Keeps the URL rows of one run in an in-memory SQLite table. Create opens the database and makes
 * table URLS. Insert adds id, URL and keyword; the Set calls fill in the answer columns for an id,
 * and ClearAnswer empties them again. Every value is bound as a statement parameter: texts go in
 * as UTF-8 and come back as ANSI. Writes turn a database error into false, and reads turn it into
 * an empty or missing result.
 */
#include "UrlTable.h"

#include <initializer_list>
#include <new>
#include <variant>

using MYSTRING_QV::CMyString;

namespace {

// There is no key on ID, so inserting an id twice makes two rows, and a read by id uses the first
// row returned.
const char kCreate[] = "CREATE TABLE IF NOT EXISTS URLS(ID INTEGER, TITLE VARCHAR(20), HAVEURL INTEGER, "
                       "URLTIME TIMESTAMP, URL VARCHAR(20), WORDNAME VARCHAR(20), RANK VARCHAR(20))";
const char kInsert[] = "INSERT INTO URLS(ID, URL, WORDNAME) VALUES(?, ?, ?)";
const char kSelectIds[] = "SELECT ID FROM URLS";
const char kSelectUrl[] = "SELECT URL FROM URLS WHERE ID=?";
const char kSelectKeyword[] = "SELECT WORDNAME FROM URLS WHERE ID=?";
const char kSetIndexed[] = "UPDATE URLS SET TITLE=?, HAVEURL=1, URLTIME=? WHERE ID=?";
// A URL that is not indexed stores an empty text as its date, not NULL.
const char kSetNotIndexed[] = "UPDATE URLS SET TITLE=?, HAVEURL=0, URLTIME='' WHERE ID=?";
const char kSetRank[] = "UPDATE URLS SET RANK=? WHERE ID=?";
const char kClearAnswer[] = "UPDATE URLS SET TITLE=NULL, HAVEURL=NULL, URLTIME=NULL, RANK=NULL WHERE ID=?";
const char kSelectResult[] = "SELECT ID, HAVEURL, TITLE, URLTIME, URL, WORDNAME, RANK FROM URLS WHERE ID=?";

// A value for one "?" of a statement; texts are ANSI and go in as UTF-8.
using Value = std::variant<int, CMyString>;

Released<ISQLite3Statement> Prepare(ISQLite3DB& db, const char* sql, std::initializer_list<Value> values)
{
    Released<ISQLite3Statement> statement(db.Prepare(sql));
    // SQLite parameters are 1-based, so the values fill the placeholders in list order: for
    // kSetIndexed, the title binds to 1, the date to 2 and the id to 3.
    int parameter = 1;
    for (const Value& value : values) {
        // Example: {7, url, keyword} binds 7 as an integer and the two texts as UTF-8.
        if (const int* number = std::get_if<int>(&value))
            statement->BindInt(parameter++, *number);
        else
            statement->BindText(parameter++, std::get<CMyString>(value).ToUtf8().c_str());
    }
    return statement;
}

bool Exec(ISQLite3DB& db, const char* sql, std::initializer_list<Value> values)
{
    try {
        Prepare(db, sql, values)->Exec();
        return true;
    } catch (const CSQLiteError&) {
        return false;
    }
}

Released<ISQLite3Query> Query(ISQLite3DB& db, const char* sql, std::initializer_list<Value> values)
{
    return Released<ISQLite3Query>(Prepare(db, sql, values)->Query());
}

} // namespace

std::unique_ptr<CUrlTable> CUrlTable::Create()
{
    Released<ISQLite3DB> db(CreateSQLite3(0));
    if (!db)
        return nullptr;
    try {
        // The rows live only as long as this database object.
        db->Open(":memory:", 6000);
        db->Exec(kCreate);
    } catch (const CSQLiteError&) {
        return nullptr;
    }
    // Null when allocation fails; the open database is moved into the table.
    return std::unique_ptr<CUrlTable>(new (std::nothrow) CUrlTable(std::move(db)));
}

bool CUrlTable::Insert(int id, const CMyString& url, const CMyString& keyword)
{
    return Exec(*db_, kInsert, {id, url, keyword});
}

std::vector<int> CUrlTable::Ids()
{
    std::vector<int> ids;
    try {
        Released<ISQLite3Query> rows(db_->Query(kSelectIds));
        // The ids come in the order SQLite returns the rows.
        for (; !rows->Eof(); rows->NextRow())
            ids.push_back(rows->GetInt(0, 0));
    } catch (const CSQLiteError&) {
        // the ids read before the failure stay
    }
    return ids;
}

CMyString CUrlTable::Text(const char* sql, int id)
{
    try {
        const auto rows = Query(*db_, sql, {id});
        // A missing row gives an empty text, the same as a failed query, so the caller cannot tell
        // the two apart.
        return rows->Eof() ? CMyString() : CMyString::Utf8ToAnsi(rows->GetString(0, ""));
    } catch (const CSQLiteError&) {
        return {};
    }
}

CMyString CUrlTable::Url(int id) { return Text(kSelectUrl, id); }

CMyString CUrlTable::Keyword(int id) { return Text(kSelectKeyword, id); }

bool CUrlTable::SetIndexed(int id, const CMyString& title, const CMyString& date)
{
    return Exec(*db_, kSetIndexed, {title, date, id});
}

bool CUrlTable::SetNotIndexed(int id, const CMyString& title) { return Exec(*db_, kSetNotIndexed, {title, id}); }

bool CUrlTable::SetRank(int id, const CMyString& rank) { return Exec(*db_, kSetRank, {rank, id}); }

bool CUrlTable::ClearAnswer(int id) { return Exec(*db_, kClearAnswer, {id}); }

std::optional<std::vector<CMyString>> CUrlTable::Result(int id)
{
    try {
        const auto rows = Query(*db_, kSelectResult, {id});
        if (rows->Eof())
            return std::nullopt;
        std::vector<CMyString> columns;
        // All seven columns come back as ANSI texts, HAVEURL and ID included.
        for (int column = 0; column < kColumns; ++column)
            columns.push_back(CMyString::Utf8ToAnsi(rows->GetString(column, "")));
        return columns;
    } catch (const CSQLiteError&) {
        return std::nullopt;
    }
}
