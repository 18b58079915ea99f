#pragma once

#include "DataRecords.h"
#include "RowOrder.h"

#include <string>
#include <vector>

// The rows of the competitor view: the keywords for which one domain ranks,
// in load order, with their display order, the cell texts and the names a
// copy takes. Texts are in the program's code page. No widget: the view
// shows it and turns clicks into calls.
class CompetitorModel {
public:
    static constexpr int kColumns = 6;

    // A load: the rows replace the old ones, in the remembered sort order.
    // natural: the rows are natural ranks, else promotion ranks.
    void SetRows(std::vector<CompetitorRow> rows, bool natural);
    void Clear() { SetRows({}, natural_); }

    int Count() const { return order_.Count(); }
    bool Natural() const { return natural_; }
    const CompetitorRow& At(int position) const { return rows_[order_[position]]; }
    // The row's id within this load (the same keyword may rank twice).
    int IdAt(int position) const { return order_.Id(position); }

    // Column 0 the position + 1, also beyond the rows; 1 the keyword; 2 the
    // kind of ranking; 3 the place in it; 4 natural or promotion; 5 the
    // query time.
    std::string CellText(int position, int column) const;

    // Codes 1 and 4 sort by keyword, 2 by kind of ranking, 3 by place, 5 by
    // query time, as text byte by byte (so "10" before "2"); 11-15 the same
    // descending.
    void Sort(int code);
    void Resort() { Sort(order_.Code()); }
    int SortCode() const { return order_.Code(); }

    // The keywords of the rows with these ids, in the ids' order.
    std::vector<std::string> NamesOf(const std::vector<int>& ids) const;

private:
    std::vector<CompetitorRow> rows_;
    RowOrder order_;
    bool natural_ = true;
};
