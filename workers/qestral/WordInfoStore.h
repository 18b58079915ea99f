#pragma once

#include "EnumPtr.h"
#include "Lock.h"
#include "MyString.h"
#include "SQLite3DB.h"

#include <vector>

// The keyword engine's two in-memory tables: WORDINFO, one row per keyword
// with its findings, and URLS, the result links of each keyword. Every call
// holds the one lock for its statement and its rows, so the main program's
// getters on its own threads never meet a half-written row. Texts come in
// and go out in the program's code page; in the tables they are UTF-8, and
// every value reaches SQL as a bound parameter, so any text is stored whole.
// A failing statement is dropped: writers lose the row, readers give false,
// null or what they read so far.
class CWordInfoStore {
public:
    enum class Column { InfoTrace, InfoTrace360, NaturalRank, ContestRank, SearchTime };

    // One result link: RANKPOSITION 0 for a natural result, 1 to 3 for a
    // promotion group; GRADE its 1-based place in the group.
    struct UrlRow {
        int rankPosition = 0;
        int grade = 0;
        MYSTRING_QV::CMyString baiduUrl; // as the result page gives it
        MYSTRING_QV::CMyString rawUrl;   // where it leads
        MYSTRING_QV::CMyString domain;
        // Natural rows only.
        MYSTRING_QV::CMyString urlTime;
        int haveFingerprint = 0;
    };

    CWordInfoStore() = default;
    CWordInfoStore(const CWordInfoStore&) = delete;
    CWordInfoStore& operator=(const CWordInfoStore&) = delete;
    ~CWordInfoStore();

    // Puts a fresh database with empty tables in place of the old one, under
    // the lock, so that no reader meets a freed one. False when no database
    // could be made (then there is none) or its tables could not be set up.
    bool Recreate();

    void AddKeyword(int id, const MYSTRING_QV::CMyString& name);
    // In table order.
    std::vector<int> KeywordIds();
    // Empty when there is no such keyword.
    MYSTRING_QV::CMyString KeywordName(int id);
    void SetColumn(int id, Column column, const MYSTRING_QV::CMyString& text);
    // False when there is no such keyword; an unwritten column reads empty.
    bool GetColumn(int id, Column column, MYSTRING_QV::CMyString& out);
    // Empties every finding column of the keyword and drops its URLS rows,
    // in one lock hold: a new attempt starts from nothing.
    void ClearFindings(int id);

    // One lock hold for the rows; a failing row ends the rest.
    void AddUrlRows(int id, const std::vector<UrlRow>& rows);
    // The keyword's URLS rows with its search time, nine columns; null when
    // there are none.
    IEnumPtr* Urls(int id);
    // RAWURL of each row whose page holds a fingerprint, with its URLTIME.
    std::vector<std::pair<MYSTRING_QV::CMyString, MYSTRING_QV::CMyString>> FingerprintUrls(int id);

private:
    LOCK_QV::CCriticalSection lock_;
    ISQLite3DB* db_ = nullptr;
};
