#pragma once

#include "InclusionQueryRow.h"

#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// The engine's answer for one URL, as its result row gives it.
struct InclusionResult {
    int id = 0;
    std::string included;
    std::string title;
    std::string snapshotTime;
    std::string keyword;
    std::string rank;
};

// The answers the engine gave for a number of URLs: a result row for each
// URL that has one, and how many others it finished without a row.
struct UrlAnswers {
    std::vector<InclusionResult> rows;
    int withoutRow = 0;
};

// The rows of a check by what the engine answered for them.
struct InclusionCounts {
    int checked = 0;     // answered: indexed or not
    int included = 0;    // of them indexed
    int firstPage = 0;   // of them ranked 1 to 10
    int notChecked = 0;  // never asked, no answer yet, or given up by the engine

    bool operator==(const InclusionCounts&) const = default;
};

// The engine answered for the row: it is indexed ("1") or not ("0"). A row
// never asked has no answer (empty), one asked "-1" until its answer comes,
// and one the engine gave up on stays empty.
bool IsChecked(const InclusionQueryRow& row);
// "已收录", "未收录", or "未检测" for a row not checked.
const wchar_t* InclusionWords(const InclusionQueryRow& row);

// The rows of an inclusion check: the records in the order the query sheet
// gave them, the display order as a permutation of them and the sort code
// that made it, the cell texts and the export sheet. Equal sort keys keep
// the sheet's order, so the display order depends only on the rows and the
// code: results applied one by one or many at once look the same. Texts are
// in the program's code page. No widget.
class InclusionModel {
public:
    static constexpr int kColumns = 7;
    static constexpr int kNoSort = -1;

    void SetRows(std::vector<InclusionQueryRow> rows);

    int Count() const { return int(order_.size()); }
    const InclusionQueryRow& At(int position) const { return rows_[order_[size_t(position)]]; }
    int IdAt(int position) const { return At(position).id; }

    // Column 0 the position + 1. A row the engine has not answered shows
    // "未检测" in column 2 and nothing in the title, snapshot and rank; an
    // answered row's empty title, snapshot or rank shows "-". A position
    // past the rows shows its number and "-" in those three columns.
    std::string CellText(int position, int column) const;

    // Codes 1-6 sort ascending by that column, 11-16 descending: texts by
    // their code-page bytes, the rank by its number with the URLs without a
    // rank after the ranked ones. Any other code keeps the order. The code
    // is remembered either way.
    void Sort(int code);
    void Resort() { Sort(sortCode_); }
    int SortCode() const { return sortCode_; }

    // A start: every answer reads "-1".
    void ResetResults();
    // The answer for one URL; false when no row has its id. A rank of -1 is
    // kept as "-".
    bool ApplyResult(const InclusionResult& result);

    // What the engine checks, in display order: id, url, keyword.
    std::vector<std::tuple<int, std::string, std::string>> Queries() const;
    // A copy of the rows in display order.
    std::vector<InclusionQueryRow> DisplayRows() const;
    // What the rows hold now.
    InclusionCounts Counts() const;

private:
    std::vector<InclusionQueryRow> rows_;
    std::vector<size_t> order_;
    std::unordered_map<int, size_t> index_;
    int sortCode_ = kNoSort;
};

// The natural rank of a rank text: leading blanks and a sign allowed, 0
// without digits.
int RankNumber(const std::string& rank);
