#pragma once

#include "DataRecords.h"
#include "RowOrder.h"

#include <optional>
#include <string>
#include <vector>

// The rows of the main frame's domain list (336): each domain with its
// number of rankings, in load order, with their display order and cell
// texts. Texts are in the program's code page. No widget.
class DomainCountModel {
public:
    static constexpr int kColumns = 3;

    // A load: the counts replace the old ones, in the remembered sort order.
    void SetCounts(std::vector<DomainCount> counts);
    void Clear() { SetCounts({}); }

    int Count() const { return order_.Count(); }
    int IdAt(int position) const { return order_.Id(position); }
    // The domain of the row with that id; nothing for an id of no row of
    // this load.
    std::optional<std::string> DomainOf(int id) const;

    // Column 0 the position + 1, 1 the domain, 2 the count; empty texts
    // outside the rows.
    std::string CellText(int position, int column) const;

    // Code 1 sorts by domain (bytes of the code page), 2 by count; 11 and
    // 12 the same descending.
    void Sort(int code);
    void Resort() { Sort(order_.Code()); }
    int SortCode() const { return order_.Code(); }

private:
    const DomainCount& At(int position) const { return counts_[order_[position]]; }

    std::vector<DomainCount> counts_;
    RowOrder order_;
};
