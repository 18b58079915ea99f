#pragma once

#include "MyString.h"
#include "Released.h"
#include "SQLite3DB.h"

#include <memory>
#include <optional>
#include <vector>

// The URL engine's in-memory table URLS: one row per URL added, which its
// job fills in. Texts go in and come out in the ANSI code page; every value
// is a bound parameter, so a quote in a URL, keyword or title is stored as
// it is. A database error makes the call give its failure result. Not
// thread-safe: the engine calls it under its lock.
class CUrlTable {
public:
    static constexpr int kColumns = 7;

    // A new in-memory database holding an empty table; null when the
    // database library gives none or the table cannot be made.
    static std::unique_ptr<CUrlTable> Create();

    bool Insert(int id, const MYSTRING_QV::CMyString& url, const MYSTRING_QV::CMyString& keyword);
    // In the order of the rows.
    std::vector<int> Ids();
    // Empty when there is no such row.
    MYSTRING_QV::CMyString Url(int id);
    MYSTRING_QV::CMyString Keyword(int id);
    bool SetIndexed(int id, const MYSTRING_QV::CMyString& title, const MYSTRING_QV::CMyString& date);
    bool SetNotIndexed(int id, const MYSTRING_QV::CMyString& title);
    bool SetRank(int id, const MYSTRING_QV::CMyString& rank);
    // Back to no answer: title, inclusion, date and rank not written.
    bool ClearAnswer(int id);
    // ID, HAVEURL, TITLE, URLTIME, URL, WORDNAME, RANK; a column not yet
    // written is an empty text. None when there is no such row.
    std::optional<std::vector<MYSTRING_QV::CMyString>> Result(int id);

private:
    explicit CUrlTable(Released<ISQLite3DB> db) : db_(std::move(db)) {}

    MYSTRING_QV::CMyString Text(const char* sql, int id);

    Released<ISQLite3DB> db_;
};
