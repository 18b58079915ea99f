/*
 * Keeps the check's rows in sheet order and a separate permutation for display, so sorting only
 * reorders indexes, and results find their record through an id-to-index map. SetRows rebuilds the
 * permutation and the map, then applies the remembered sort again. ApplyResult and ResetResults
 * change records in place and do not sort. The free functions decide from the included field
 * whether a row counts as answered.
 */
#include "InclusionModel.h"

#include "CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

// Asked, no answer yet.
constexpr char kNoAnswerYet[] = "-1";

const std::string& ShownOrDash(const std::string& text)
{
    static const std::string dash = "-";
    return text.empty() ? dash : text;
}

constexpr wchar_t kNotCheckedWords[] = L"未检测";

// Column 1, 3 and 6: nothing for a row not checked, a dash for an empty
// answer.
std::string AnswerText(const InclusionQueryRow& row, const std::string& text)
{
    return IsChecked(row) ? ShownOrDash(text) : std::string();
}

const std::string* SortText(const InclusionQueryRow& row, int column)
{
    switch (column) {
    case 1: return &row.title;
    case 2: return &row.included;
    case 3: return &row.snapshotTime;
    case 4: return &row.url;
    case 5: return &row.keyword;
    default: return nullptr;
    }
}

// A rank found on the pages, or past every rank when there is none ("-",
// "-1", empty).
long RankKey(const std::string& rank)
{
    // RankNumber gives 0 for "-" and for empty text and -1 for "-1", so only positive numbers keep
    // a key of their own; the others share one key and compare equal.
    const int number = RankNumber(rank);
    return number > 0 ? number : 1L << 40;
}

// <0, 0, >0 as the rows order by the column; texts by unsigned bytes, a
// prefix first.
int Compare(const InclusionQueryRow& a, const InclusionQueryRow& b, int column)
{
    if (column == 6) {
        const long left = RankKey(a.rank), right = RankKey(b.rank);
        // left > right converts to 1 or 0, which completes the three-way result.
        return left < right ? -1 : left > right;
    }
    // SortText is non-null here, because Sort passes only columns 1 to 6 and column 6 is handled
    // above.
    return SortText(a, column)->compare(*SortText(b, column));
}

} // namespace

bool IsChecked(const InclusionQueryRow& row)
{
    return row.included == "1" || row.included == "0";
}

const wchar_t* InclusionWords(const InclusionQueryRow& row)
{
    if (!IsChecked(row))
        return kNotCheckedWords;
    return row.included == "1" ? L"已收录" : L"未收录";
}

int RankNumber(const std::string& rank)
{
    return std::atoi(rank.c_str());
}

void InclusionModel::SetRows(std::vector<InclusionQueryRow> rows)
{
    rows_ = std::move(rows);
    order_.resize(rows_.size());
    // The permutation starts as the identity, so with no valid sort code the display follows sheet
    // order.
    std::iota(order_.begin(), order_.end(), size_t{0});
    index_.clear();
    // The loop walks from the last row down, so an earlier row with a duplicate id overwrites the
    // later one's entry.
    for (size_t i = rows_.size(); i-- > 0;)
        index_[rows_[i].id] = i;  // the first row of an id wins
    Resort();
}

std::string InclusionModel::CellText(int position, int column) const
{
    if (column == 0)
        return std::to_string(position + 1);
    if (position < 0 || position >= Count())
        return column == 1 || column == 3 || column == 6 ? "-" : "";
    const InclusionQueryRow& row = At(position);
    switch (column) {
    case 1: return AnswerText(row, row.title);
    // A checked row shows its raw "1" or "0"; only the not-checked words are converted to the code
    // page.
    case 2: return IsChecked(row) ? row.included : codepage::WideToAnsi(kNotCheckedWords);
    case 3: return AnswerText(row, row.snapshotTime);
    case 4: return row.url;
    case 5: return row.keyword;
    case 6: return AnswerText(row, row.rank);
    default: return {};
    }
}

void InclusionModel::Sort(int code)
{
    sortCode_ = code;
    // Code 13 sorts descending by snapshot time, and code 3 sorts ascending by it; codes 0, 7 and
    // 17, and kNoSort, leave order_ as it is.
    const bool descending = code >= 11 && code <= 16;
    const int column = descending ? code - 10 : code;
    if (column < 1 || column > 6)
        return;
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        const int order = Compare(rows_[a], rows_[b], column);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        // Ties fall back to the record index, ascending in both directions. This keeps sheet order
        // for equal keys and makes the comparator a strict order.
        return a < b;
    });
}

void InclusionModel::ResetResults()
{
    for (InclusionQueryRow& row : rows_)
        row.included = row.snapshotTime = row.title = row.rank = kNoAnswerYet;
}

bool InclusionModel::ApplyResult(const InclusionResult& result)
{
    const auto found = index_.find(result.id);
    if (found == index_.end())
        return false;
    InclusionQueryRow& row = rows_[found->second];
    row.included = result.included;
    row.snapshotTime = result.snapshotTime;
    row.title = result.title;
    // The keyword is also replaced, with what the engine reports.
    row.keyword = result.keyword;
    // A rank text that parses to -1, such as "-1" or " -1", is stored as "-"; any other text is
    // kept as given.
    row.rank = RankNumber(result.rank) == -1 ? "-" : result.rank;
    return true;
}

std::vector<std::tuple<int, std::string, std::string>> InclusionModel::Queries() const
{
    std::vector<std::tuple<int, std::string, std::string>> queries;
    queries.reserve(order_.size());
    // Ids go out in display order, so the engine is asked for the URLs in the order the table
    // shows them.
    for (size_t at : order_)
        queries.emplace_back(rows_[at].id, rows_[at].url, rows_[at].keyword);
    return queries;
}

std::vector<InclusionQueryRow> InclusionModel::DisplayRows() const
{
    std::vector<InclusionQueryRow> rows;
    rows.reserve(order_.size());
    for (size_t at : order_)
        rows.push_back(rows_[at]);
    return rows;
}

InclusionCounts InclusionModel::Counts() const
{
    InclusionCounts counts;
    for (const InclusionQueryRow& row : rows_) {
        if (!IsChecked(row)) {
            ++counts.notChecked;
            continue;
        }
        ++counts.checked;
        counts.included += row.included == "1";
        const int rank = RankNumber(row.rank);
        // Only ranks 1 to 10 count for the first page; "-" parses to 0 and is left out.
        counts.firstPage += rank >= 1 && rank <= 10;
    }
    return counts;
}
