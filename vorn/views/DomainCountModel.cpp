/*
 * Holds one load of domain counts and shows them through a RowOrder permutation. SetCounts
 * replaces the rows and re-applies the remembered sort code. Every lookup maps a display position
 * or row id to an index into counts_.
 */
#include "DomainCountModel.h"

void DomainCountModel::SetCounts(std::vector<DomainCount> counts)
{
    counts_ = std::move(counts);
    order_.Reset(counts_.size());
    Resort();
}

std::optional<std::string> DomainCountModel::DomainOf(int id) const
{
    const int index = order_.IndexOf(id);
    if (index == -1)
        return std::nullopt;
    return counts_[std::size_t(index)].domain;
}

std::string DomainCountModel::CellText(int position, int column) const
{
    if (position < 0 || position >= Count())
        return {};
    switch (column) {
    case 0: return std::to_string(position + 1);
    case 1: return At(position).domain;
    case 2: return std::to_string(At(position).num);
    default: return {};
    }
}

void DomainCountModel::Sort(int code)
{
    order_.Sort(code, kColumns - 1, [this](int column, size_t a, size_t b) {
        // Column 1 compares domains as raw bytes; every other column compares counts.
        return column == 1 ? counts_[a].domain < counts_[b].domain : counts_[a].num < counts_[b].num;
    });
}
