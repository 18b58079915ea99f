/*
 * Turns a load's competitor rows into cell texts and sort orders, with RowOrder mapping display
 * positions to row indices. SetRows resets that order and re-applies the remembered sort code, so
 * a new load keeps the user's sorting.
 */
#include "CompetitorModel.h"

#include "CodePage.h"

#include <cstdlib>

namespace {

std::string Gbk(const wchar_t* text) { return codepage::WideToAnsi(text); }

const std::string& NaturalText()
{
    static const std::string text = Gbk(L"自然排名");
    return text;
}

// Where on the result page a ranking is: 0 among the natural results, 1-3
// the promotion blocks at the left, top and right.
std::string RankKindText(const std::string& rankposition)
{
    static const std::string kBlocks[] = {Gbk(L"左侧"), Gbk(L"顶部"), Gbk(L"右侧")};
    // atoi gives 0 for text that is not a number, so such a value shows as natural; "2" shows the
    // top block and "7" shows nothing.
    const int kind = std::atoi(rankposition.c_str());
    if (kind == 0)
        return NaturalText();
    return kind >= 1 && kind <= 3 ? kBlocks[kind - 1] : std::string();
}

const std::string& SortText(const CompetitorRow& row, int column)
{
    switch (column) {
    case 2: return row.rankposition;
    case 3: return row.grade;
    case 5: return row.findtime;
    // Column 4 reads the same for every row of a load, so sorting by it falls back to the keyword.
    default: return row.wordname;  // columns 1 and 4
    }
}

} // namespace

void CompetitorModel::SetRows(std::vector<CompetitorRow> rows, bool natural)
{
    rows_ = std::move(rows);
    natural_ = natural;
    order_.Reset(rows_.size());
    Resort();
}

std::string CompetitorModel::CellText(int position, int column) const
{
    // Column 0 is answered before the range check, so a position past the rows still gets its
    // number.
    if (column == 0)
        return std::to_string(position + 1);
    if (position < 0 || position >= Count())
        return {};
    const CompetitorRow& row = At(position);
    switch (column) {
    case 1: return row.wordname;
    case 2: return RankKindText(row.rankposition);
    case 3: return row.grade;
    case 4: return natural_ ? NaturalText() : Gbk(L"推广排名");
    case 5: return row.findtime;
    default: return {};
    }
}

// std::string compares as unsigned bytes, a prefix first: the code page's
// byte order.
void CompetitorModel::Sort(int code)
{
    order_.Sort(code, kColumns - 1, [this](int column, size_t a, size_t b) {
        return SortText(rows_[a], column) < SortText(rows_[b], column);
    });
}

std::vector<std::string> CompetitorModel::NamesOf(const std::vector<int>& ids) const
{
    std::vector<std::string> names;
    for (int id : ids)
        if (const int index = order_.IndexOf(id); index >= 0)
            names.push_back(rows_[size_t(index)].wordname);
    return names;
}
