/*
 * Keeps keywords and their result links in an in-memory SQLite database that Recreate builds and
 * swaps in. Every other call takes the lock, returns at once when there is no database, and
 * catches CSQLiteError. Texts are turned to UTF-8 on the way in and back to the program's code
 * page on the way out. Statements are prepared per call through the Prepare and QueryById helpers,
 * and the statement or query object is held in Released.
 */
#include "WordInfoStore.h"

#include "Released.h"
#include "URLArray.h"

#include <new>
#include <string>

using MYSTRING_QV::CMyString;

namespace {

const char kCreateWordInfo[] =
    "CREATE TABLE IF NOT EXISTS WORDINFO(ID INTEGER, NAME VARCHAR(20), INFOTRACE VARCHAR(20), INFOTRACE360 "
    "VARCHAR(20), NATURALRANK VARCHAR(20), CONTESTRANK VARCHAR(20), SEARCHTIME TIMESTAMP)";
const char kCreateUrls[] =
    "CREATE TABLE IF NOT EXISTS URLS(ID INTEGER, RANKPOSITION INTEGER, GRADE INTEGER, BAIDUURL VARCHAR(20), "
    "RAWURL VARCHAR(20), DOMAIN VARCHAR(20), HAVEFINGERPRINT INTEGER, URLTIME TIMESTAMP)";
// Matches the nine columns the SELECT in Urls names, in the same order.
constexpr int kUrlColumns = 9;

// Only these fixed strings ever reach the SQL text; "NAME" is returned only for a value outside
// the five enumerators.
const char* ColumnName(CWordInfoStore::Column column)
{
    switch (column) {
    case CWordInfoStore::Column::InfoTrace: return "INFOTRACE";
    case CWordInfoStore::Column::InfoTrace360: return "INFOTRACE360";
    case CWordInfoStore::Column::NaturalRank: return "NATURALRANK";
    case CWordInfoStore::Column::ContestRank: return "CONTESTRANK";
    case CWordInfoStore::Column::SearchTime: return "SEARCHTIME";
    }
    return "NAME";
}

std::string Utf8(const CMyString& text) { return text.ToUtf8(); }

CMyString Ansi(const char* utf8) { return CMyString::Utf8ToAnsi(utf8); }

Released<ISQLite3Statement> Prepare(ISQLite3DB& db, const std::string& sql)
{
    return Released<ISQLite3Statement>(db.Prepare(sql.c_str()));
}

// Binds the id to the first placeholder, so `sql` must hold exactly one.
Released<ISQLite3Query> QueryById(ISQLite3DB& db, const std::string& sql, int id)
{
    auto statement = Prepare(db, sql);
    statement->BindInt(1, id);
    return Released<ISQLite3Query>(statement->Query());
}

} // namespace

CWordInfoStore::~CWordInfoStore()
{
    if (db_)
        db_->Release();
}

bool CWordInfoStore::Recreate()
{
    // The new database is built outside the lock, so readers wait only for the pointer swap and
    // not for the table setup.
    Released<ISQLite3DB> fresh(CreateSQLite3(0));
    bool ready = fresh != nullptr;
    if (fresh) {
        try {
            fresh->Open(":memory:", 6000);
            fresh->Exec(kCreateWordInfo);
            fresh->Exec("DELETE FROM WORDINFO");
            fresh->Exec(kCreateUrls);
        } catch (const CSQLiteError&) {
            ready = false;
        }
    }
    // Every user of db_ holds the lock, so once the swap is done no call can still be using the
    // old database, and it is released outside the lock.
    ISQLite3DB* old = nullptr;
    {
        CAutoLock lock(&lock_);
        old = db_;
        db_ = fresh.release();
    }
    if (old)
        old->Release();
    return ready;
}

void CWordInfoStore::AddKeyword(int id, const CMyString& name)
{
    CAutoLock lock(&lock_);
    if (!db_)
        return;
    try {
        // Only ID and NAME are written; the finding columns stay NULL until SetColumn fills them.
        auto insert = Prepare(*db_, "INSERT INTO WORDINFO(ID, NAME) VALUES(?, ?)");
        insert->BindInt(1, id);
        insert->BindText(2, Utf8(name).c_str());
        insert->Exec();
    } catch (const CSQLiteError&) {
    }
}

std::vector<int> CWordInfoStore::KeywordIds()
{
    std::vector<int> ids;
    CAutoLock lock(&lock_);
    if (!db_)
        return ids;
    try {
        // A NULL ID reads as the default 0; rows gathered before a failing step are still
        // returned.
        for (Released<ISQLite3Query> rows(db_->Query("SELECT ID FROM WORDINFO")); !rows->Eof(); rows->NextRow())
            ids.push_back(rows->GetInt(0, 0));
    } catch (const CSQLiteError&) {
    }
    return ids;
}

CMyString CWordInfoStore::KeywordName(int id)
{
    CAutoLock lock(&lock_);
    if (!db_)
        return {};
    try {
        auto rows = QueryById(*db_, "SELECT NAME FROM WORDINFO WHERE ID=?", id);
        return rows->Eof() ? CMyString() : Ansi(rows->GetString(0, ""));
    } catch (const CSQLiteError&) {
        return {};
    }
}

void CWordInfoStore::SetColumn(int id, Column column, const CMyString& text)
{
    CAutoLock lock(&lock_);
    if (!db_)
        return;
    try {
        // For NaturalRank the statement is "UPDATE WORDINFO SET NATURALRANK=? WHERE ID=?". An
        // unknown id changes no row and reports nothing.
        auto update = Prepare(*db_, std::string("UPDATE WORDINFO SET ") + ColumnName(column) + "=? WHERE ID=?");
        update->BindText(1, Utf8(text).c_str());
        update->BindInt(2, id);
        update->Exec();
    } catch (const CSQLiteError&) {
    }
}

bool CWordInfoStore::GetColumn(int id, Column column, CMyString& out)
{
    CAutoLock lock(&lock_);
    if (!db_)
        return false;
    try {
        auto rows = QueryById(*db_, std::string("SELECT ") + ColumnName(column) + " FROM WORDINFO WHERE ID=?", id);
        if (rows->Eof())
            return false;
        // A NULL column comes back as "" through the default, and true is still returned.
        out = Ansi(rows->GetString(0, ""));
        return true;
    } catch (const CSQLiteError&) {
        return false;
    }
}

void CWordInfoStore::ClearFindings(int id)
{
    CAutoLock lock(&lock_);
    if (!db_)
        return;
    try {
        // If the UPDATE throws, the DELETE of the URLS rows is not run.
        auto clear = Prepare(*db_, "UPDATE WORDINFO SET INFOTRACE=NULL, INFOTRACE360=NULL, NATURALRANK=NULL, "
                                   "CONTESTRANK=NULL, SEARCHTIME=NULL WHERE ID=?");
        clear->BindInt(1, id);
        clear->Exec();
        auto drop = Prepare(*db_, "DELETE FROM URLS WHERE ID=?");
        drop->BindInt(1, id);
        drop->Exec();
    } catch (const CSQLiteError&) {
    }
}

void CWordInfoStore::AddUrlRows(int id, const std::vector<UrlRow>& rows)
{
    CAutoLock lock(&lock_);
    if (!db_)
        return;
    try {
        auto promotion = Prepare(*db_, "INSERT INTO URLS(ID, RANKPOSITION, GRADE, BAIDUURL, RAWURL, DOMAIN) "
                                       "VALUES(?, ?, ?, ?, ?, ?)");
        auto natural = Prepare(*db_, "INSERT INTO URLS(ID, RANKPOSITION, GRADE, BAIDUURL, RAWURL, DOMAIN, URLTIME, "
                                     "HAVEFINGERPRINT) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
        for (const UrlRow& row : rows) {
            // Position 0 picks the eight-parameter natural insert. A row with position 2 and grade
            // 1 goes through the six-parameter insert, which leaves URLTIME and HAVEFINGERPRINT
            // NULL.
            ISQLite3Statement& insert = row.rankPosition == 0 ? *natural : *promotion;
            insert.BindInt(1, id);
            insert.BindInt(2, row.rankPosition);
            insert.BindInt(3, row.grade);
            insert.BindText(4, Utf8(row.baiduUrl).c_str());
            insert.BindText(5, Utf8(row.rawUrl).c_str());
            insert.BindText(6, Utf8(row.domain).c_str());
            if (row.rankPosition == 0) {
                insert.BindText(7, Utf8(row.urlTime).c_str());
                insert.BindInt(8, row.haveFingerprint);
            }
            insert.Exec();
        }
    } catch (const CSQLiteError&) {
    }
}

IEnumPtr* CWordInfoStore::Urls(int id)
{
    CAutoLock lock(&lock_);
    if (!db_)
        return nullptr;
    Released<CURLArray> urls;
    try {
        auto rows = QueryById(*db_,
                              "SELECT URLS.ID, URLS.RANKPOSITION, URLS.GRADE, URLS.BAIDUURL, URLS.RAWURL, URLS.DOMAIN, "
                              "URLS.HAVEFINGERPRINT, URLS.URLTIME, WORDINFO.SEARCHTIME FROM WORDINFO, URLS "
                              "WHERE WORDINFO.ID=URLS.ID AND WORDINFO.ID=?",
                              id);
        if (rows->Eof())
            return nullptr;
        // A failed allocation returns null like an empty result.
        urls.reset(new (std::nothrow) CURLArray(kUrlColumns));
        if (!urls)
            return nullptr;
        for (; !rows->Eof(); rows->NextRow()) {
            std::vector<CMyString> fields;
            // Every column is read as text, the integers too, in the SELECT's order. ID,
            // RANKPOSITION, GRADE, BAIDUURL, RAWURL, DOMAIN, HAVEFINGERPRINT, URLTIME and the
            // keyword's SEARCHTIME are repeated on each row.
            for (int column = 0; column < kUrlColumns; ++column)
                fields.push_back(Ansi(rows->GetString(column, "")));
            urls->AddRow(fields);
        }
    } catch (const CSQLiteError&) {
        return nullptr;
    }
    // The cursor is placed on the first row before the array is handed over, as IEnumPtr consumers
    // expect.
    urls->MoveFirst();
    return urls.release();
}

std::vector<std::pair<CMyString, CMyString>> CWordInfoStore::FingerprintUrls(int id)
{
    std::vector<std::pair<CMyString, CMyString>> pages;
    CAutoLock lock(&lock_);
    if (!db_)
        return pages;
    try {
        // Each pair holds URLTIME first and RAWURL second.
        auto rows = QueryById(*db_, "SELECT URLTIME, RAWURL FROM URLS WHERE ID=? AND HAVEFINGERPRINT=1", id);
        for (; !rows->Eof(); rows->NextRow())
            pages.emplace_back(Ansi(rows->GetString(0, "")), Ansi(rows->GetString(1, "")));
    } catch (const CSQLiteError&) {
        // A failure part-way through the read returns nothing, not the pairs read so far.
        return {};
    }
    return pages;
}
