#pragma once

#include "DataRecords.h"

#include <optional>
#include <string>
#include <unordered_map>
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

    // The text of a cell: column 0 the position + 1, a stored "-1" (no
    // result) empty, column 8 the level's name. A keyword the last run did
    // not check says so in column 7, with the time of the result it keeps.
    std::string CellText(int position, int column) const;
    static std::string LevelText(int wordtype);
    // Column 7's text of a keyword, wherever it is shown; empty for none.
    std::string TimeTextOf(int wordid) const;
    // The row shows a result of an earlier run: one the running query has
    // not checked yet, or the last one did not check.
    bool ShowsEarlierResult(int position) const { return marks_.count(IdAt(position)) != 0; }

    // Codes 1-8 sort ascending by that column, 11-18 descending; any other
    // code keeps the order. The code is remembered either way. Natural
    // ranks sort by number, cells without one last (first when descending,
    // which reverses the ascending order); the level as a number; the other
    // columns by their bytes.
    void Sort(int code);
    void Resort() { Sort(sortCode_); }
    int SortCode() const { return sortCode_; }

    // What a run has not checked yet keeps its stored result until the
    // run's own replaces it, across reloads, until the next start.
    enum class RunMark {
        Pending,     // the running query has not reached it yet
        NotReached,  // the last run ended before it
        GivenUp      // the last run tried it and could not check it
    };
    // A start: every keyword is pending.
    void BeginRun();
    // The running query gave the keyword up.
    void MarkGivenUp(int wordid);
    // The run's end: the keywords it gave up on and those it did not reach.
    void EndRun(const std::vector<int>& givenUp, const std::vector<int>& notReached);
    std::optional<RunMark> MarkOf(int wordid) const;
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
    // order (UTF-8), each cell as the list shows it.
    std::vector<std::vector<std::string>> ExportRows() const;

private:
    void Reindex();
    std::string FindtimeText(const KeywordRow& row) const;

    std::vector<KeywordRow> rows_;
    std::vector<size_t> order_;
    std::unordered_map<int, size_t> index_;
    int sortCode_ = kNoSort;
    std::unordered_map<int, RunMark> marks_;
};
