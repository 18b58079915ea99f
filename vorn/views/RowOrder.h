#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

// The display order of a result list over the records of one load: a
// permutation of their load indexes, re-sorted on demand, so the records
// never move. Sort code N orders by column N ascending, N + 10 descending;
// a code naming no sortable column keeps the order and is remembered all
// the same. Each load numbers its records afresh (Id): the list's selection
// follows its records across re-sorts and ends with the load.
class RowOrder {
public:
    static constexpr int kNoSort = -1;

    // A new load of `records` records, in load order.
    void Reset(std::size_t records)
    {
        firstId_ += Count();
        order_.resize(records);
        std::iota(order_.begin(), order_.end(), std::size_t{0});
    }

    int Count() const { return int(order_.size()); }
    std::size_t operator[](int position) const { return order_[std::size_t(position)]; }
    int Id(int position) const { return firstId_ + int((*this)[position]); }
    // The load index of the record with that id; -1 for an id of no record
    // of this load.
    int IndexOf(int id) const
    {
        const int index = id - firstId_;
        return index >= 0 && index < Count() ? index : -1;
    }
    int Code() const { return code_; }

    // columnLess(column, a, b): record a before record b by that column.
    // Columns 1 to lastColumn sort.
    template <class ColumnLess>
    void Sort(int code, int lastColumn, ColumnLess columnLess)
    {
        code_ = code;
        const bool descending = code > 10;
        const int column = descending ? code - 10 : code;
        if (column < 1 || column > lastColumn)
            return;
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return descending ? columnLess(column, b, a) : columnLess(column, a, b);
        });
    }

private:
    std::vector<std::size_t> order_;
    int code_ = kNoSort;
    int firstId_ = 0;
};
