#pragma once

#include "DataRecords.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The keyword findings of one keyword as the summary store hands them on.
struct KeywordSummary {
    int wordid = 0;
    std::string infofingerprint;
    std::string infofingerprint360;
    std::string naturalrank;
    std::string promrank;
    std::string findtime;
    std::string newmedia;
};

// The rows of a keyword monitor: the records in load order, the display
// order as a permutation of them, the sort code that made it, the cell
// texts and what the list's commands do, always by keyword id. Texts are in
// the program's code page; the export rows in UTF-8. No widget: the frame
// shows it and turns clicks into calls.
class KeywordModel {
public:
    static constexpr int kColumns = 9;
    static constexpr int kNoSort = -1;

    // A load: the records replace the rows, in the remembered sort order.
    // The rows they replace come back, for the caller to let go of where
    // that costs nothing (they can be large).
    std::vector<KeywordRow> SetRows(std::vector<KeywordRow> rows);
    void Clear();

    int Count() const { return int(order_.size()); }
    const KeywordRow& At(int position) const { return rows_[order_[size_t(position)]]; }
    int IdAt(int position) const { return At(position).wordid; }
    bool Contains(int wordid) const { return index_.count(wordid) != 0; }

    // The text of a cell: column 0 the position + 1, a result not made
    // since the last start ("-1") empty, column 8 the level's name. A
    // keyword the last run could not check says so in column 7, with the
    // time of the result it keeps.
    std::string CellText(int position, int column) const;
    static std::string LevelText(int wordtype);

    // Codes 1-8 sort ascending by that column, 11-18 descending; any other
    // code keeps the order. The code is remembered either way. Natural
    // ranks sort by number, cells without one last (first when descending,
    // which reverses the ascending order); the level as a number; the other
    // columns by their bytes.
    void Sort(int code);
    void Resort() { Sort(sortCode_); }
    int SortCode() const { return sortCode_; }

    // A start: every result field reads "-1", and no keyword is marked.
    void ResetResults();
    // The keywords the last run did not check; they keep their marks across
    // reloads until the next start.
    void MarkUnchecked(const std::vector<int>& wordids);
    bool IsUnchecked(int wordid) const { return unchecked_.count(wordid) != 0; }
    // The findings of one keyword; false when no row has its id.
    bool ApplySummary(const KeywordSummary& summary);
    void SetLevel(const std::vector<int>& wordids, int level);
    void Remove(const std::vector<int>& wordids);

    // The names of the keywords, in the order of the ids given.
    std::vector<std::string> NamesOf(const std::vector<int>& wordids) const;
    // Every keyword as (id, name), in display order.
    std::vector<std::pair<int, std::string>> Keywords() const;
    // The records in load order.
    const std::vector<KeywordRow>& Rows() const { return rows_; }
    // The export sheet: the titles, then one row per keyword in display
    // order (UTF-8).
    std::vector<std::vector<std::string>> ExportRows() const;

private:
    void Reindex();
    std::string FindtimeText(const KeywordRow& row) const;

    std::vector<KeywordRow> rows_;
    std::vector<size_t> order_;
    std::unordered_map<int, size_t> index_;
    int sortCode_ = kNoSort;
    std::unordered_set<int> unchecked_;
};
