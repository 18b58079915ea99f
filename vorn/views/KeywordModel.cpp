/*
 * Keeps the keyword records in load order. A permutation of their positions gives the display
 * order, a map gives each id its first row, and a second map holds run marks by id. Loads and
 * removals rebuild the id map. Loads also reapply the remembered sort code, while removals keep
 * the surviving display order. Cell texts and the export read through the display order. Run marks
 * are set by BeginRun, MarkGivenUp and EndRun and are erased per keyword by ApplySummary; they
 * decide column 7's text.
 */
#include "KeywordModel.h"

#include "CodePage.h"
#include "RankKey.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_set>

namespace {

// What a result field holds where no result was ever made.
constexpr const char kNoResult[] = "-1";
constexpr int kNaturalRankColumn = 4;
constexpr int kLevelColumn = 8;

// Turns a UTF-8 literal into the program's code page by way of wide text.
std::string Gbk(const char* utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }

// The text field a sort code orders by; null for the level and for codes
// that sort nothing.
const char* SortText(const KeywordRow& row, int column)
{
    switch (column) {
    case 1: return row.wordname.c_str();
    case 2: return row.infofingerprint;
    case 3: return row.infofingerprint360;
    case 4: return row.naturalrank;
    case 5: return row.newmedia;
    case 6: return row.recommendmedia;
    case 7: return row.findtime;
    default: return nullptr;
    }
}

const char* Shown(const char* field)
{
    // Only called with columns that SortText maps to a field, so strcmp never sees null.
    return std::strcmp(field, kNoResult) == 0 ? "" : field;
}

const char* ResultText(const KeywordRow& row, int column)
{
    return Shown(SortText(row, column));
}

} // namespace

std::vector<KeywordRow> KeywordModel::SetRows(std::vector<KeywordRow> rows)
{
    rows_.swap(rows);
    // The display order restarts as the identity, so the following sort breaks ties by load order.
    // The swapped-out rows go back to the caller.
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), size_t{0});
    Reindex();
    Resort();
    return rows;
}

void KeywordModel::Clear()
{
    // Unlike SetRows, Clear also drops the run marks, which otherwise survive reloads.
    SetRows({});
    marks_.clear();
}

void KeywordModel::Reindex()
{
    index_.clear();
    // Walking backwards lets a lower index overwrite a higher one: with id 7 at rows 0 and 3, the
    // map keeps 0.
    for (size_t i = rows_.size(); i-- > 0;)
        index_[rows_[i].wordid] = i;  // the first row of an id wins
}

std::string KeywordModel::LevelText(int wordtype)
{
    // The names are converted once, on the first call; a level outside 0–2 shows empty.
    static const std::string kLevels[] = {Gbk("普通关键词"), Gbk("次重点关键词"), Gbk("重点关键词")};
    return wordtype >= 0 && wordtype <= 2 ? kLevels[wordtype] : std::string();
}

std::string KeywordModel::CellText(int position, int column) const
{
    // Column 0 needs no row, so it answers even for a position out of range.
    if (column == 0)
        return std::to_string(position + 1);
    if (position < 0 || position >= Count())
        return {};
    const KeywordRow& row = At(position);
    if (column == 1)
        return row.wordname;
    if (column == 7)
        return FindtimeText(row);
    if (column >= 2 && column <= 6)
        return ResultText(row, column);
    if (column == 8)
        return LevelText(row.wordtype);
    return {};
}

std::string KeywordModel::TimeTextOf(int wordid) const
{
    const auto found = index_.find(wordid);
    return found == index_.end() ? std::string() : FindtimeText(rows_[found->second]);
}

std::string KeywordModel::FindtimeText(const KeywordRow& row) const
{
    const std::string findtime = ResultText(row, 7);
    const std::optional<RunMark> mark = MarkOf(row.wordid);
    // Without a mark, or while pending, the cell is the stored time alone. Otherwise a stored time
    // T gives the remark followed by "（上次 T）", and an empty one gives the remark only.
    if (!mark || *mark == RunMark::Pending)
        return findtime;
    static const std::string kNotReached = Gbk("本次未查询");
    static const std::string kGivenUp = Gbk("本次未能检测");
    const std::string& said = *mark == RunMark::GivenUp ? kGivenUp : kNotReached;
    return findtime.empty() ? said : said + Gbk("（上次 ") + findtime + Gbk("）");
}

// Texts compare by unsigned bytes, a prefix first (strcmp): the code page's
// byte order. Natural ranks compare by their numbers (RankKey).
void KeywordModel::Sort(int code)
{
    sortCode_ = code;
    // Code 14 sorts column 4 descending and 4 sorts it ascending. Codes like 0, 9, 10 or 19 fall
    // outside 1–8 and return with the order untouched, yet are still remembered.
    const bool descending = code >= 11 && code <= 18;
    const int column = descending ? code - 10 : code;
    if (column < 1 || column > 8)
        return;
    auto sortBy = [&](auto less) {
        // This sorts the current order; stable_sort with swapped arguments keeps ties in their
        // previous relative order in both directions.
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return descending ? less(b, a) : less(a, b); });
    };
    if (column == kNaturalRankColumn) {
        // Keys are built once, by load position, because the permutation holds load positions.
        std::vector<RankKey> keys;
        keys.reserve(rows_.size());
        for (const KeywordRow& row : rows_)
            keys.emplace_back(row.naturalrank);
        sortBy([&](size_t a, size_t b) { return keys[a] < keys[b]; });
    } else if (column == kLevelColumn) {
        sortBy([&](size_t a, size_t b) { return rows_[a].wordtype < rows_[b].wordtype; });
    } else {
        sortBy([&](size_t a, size_t b) {
            // strcmp compares unsigned bytes, which is the code page's byte order.
            return std::strcmp(SortText(rows_[a], column), SortText(rows_[b], column)) < 0;
        });
    }
}

void KeywordModel::BeginRun()
{
    marks_.clear();
    for (const KeywordRow& row : rows_)
        marks_[row.wordid] = RunMark::Pending;
}

void KeywordModel::MarkGivenUp(int wordid)
{
    if (Contains(wordid))
        marks_[wordid] = RunMark::GivenUp;
}

void KeywordModel::EndRun(const std::vector<int>& givenUp, const std::vector<int>& notReached)
{
    // Pending marks are dropped. Given-up ids are applied last, so an id in both lists ends
    // GivenUp.
    marks_.clear();
    for (int wordid : notReached)
        marks_[wordid] = RunMark::NotReached;
    for (int wordid : givenUp)
        marks_[wordid] = RunMark::GivenUp;
}

std::optional<KeywordModel::RunMark> KeywordModel::MarkOf(int wordid) const
{
    const auto found = marks_.find(wordid);
    return found == marks_.end() ? std::nullopt : std::optional<RunMark>(found->second);
}

bool KeywordModel::ApplySummary(const KeywordSummary& summary)
{
    auto found = index_.find(summary.wordid);
    // With duplicate ids, only the first row of the id receives the findings.
    if (found == index_.end())
        return false;
    KeywordRow& row = rows_[found->second];
    CopyToField(row.infofingerprint, summary.infofingerprint);
    CopyToField(row.infofingerprint360, summary.infofingerprint360);
    CopyToField(row.naturalrank, summary.naturalrank);
    CopyToField(row.promrank, summary.promrank);
    CopyToField(row.findtime, summary.findtime);
    CopyToField(row.newmedia, summary.newmedia);
    // Without a mark, the row shows this result rather than an earlier one.
    marks_.erase(summary.wordid);
    return true;
}

void KeywordModel::SetLevel(const std::vector<int>& wordids, int level)
{
    // Every row with a chosen id changes, duplicates included, since the loop walks the rows
    // rather than the id map.
    const std::unordered_set<int> chosen(wordids.begin(), wordids.end());
    for (KeywordRow& row : rows_)
        if (chosen.count(row.wordid))
            row.wordtype = level;
}

void KeywordModel::Remove(const std::vector<int>& wordids)
{
    const std::unordered_set<int> gone(wordids.begin(), wordids.end());
    std::vector<KeywordRow> kept;
    kept.reserve(rows_.size());
    // SIZE_MAX marks a removed row; the others get their new positions. Rows A, B, C with order 2,
    // 0, 1, minus B, become A, C with order 1, 0, and no resort follows.
    std::vector<size_t> newIndex(rows_.size(), SIZE_MAX);
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (gone.count(rows_[i].wordid))
            continue;
        newIndex[i] = kept.size();
        kept.push_back(rows_[i]);
    }
    std::vector<size_t> order;
    order.reserve(kept.size());
    for (size_t at : order_)
        if (newIndex[at] != SIZE_MAX)
            order.push_back(newIndex[at]);
    rows_ = std::move(kept);
    order_ = std::move(order);
    Reindex();
}

std::vector<std::string> KeywordModel::NamesOf(const std::vector<int>& wordids) const
{
    std::vector<std::string> names;
    for (int id : wordids) {
        auto found = index_.find(id);
        // Unknown ids are skipped, so the list can be shorter than the ids given.
        if (found != index_.end())
            names.emplace_back(rows_[found->second].wordname);
    }
    return names;
}

std::vector<std::pair<int, std::string>> KeywordModel::Keywords() const
{
    std::vector<std::pair<int, std::string>> keywords;
    keywords.reserve(order_.size());
    for (size_t at : order_)
        keywords.emplace_back(rows_[at].wordid, rows_[at].wordname);
    return keywords;
}

std::vector<std::vector<std::string>> KeywordModel::ExportRows() const
{
    std::vector<std::vector<std::string>> sheet;
    sheet.reserve(order_.size() + 1);
    sheet.push_back({"编号", "关键词", "信息指纹（百度搜索）", "信息指纹（360搜索）", "自然排名", "推广排名",
                     "检测时间", "关键词重要级别"});
    // Cells are in the code page; the sheet needs UTF-8.
    auto utf8 = [](const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); };
    for (int position = 0; position < Count(); ++position) {
        auto cell = [&](int column) { return utf8(CellText(position, column)); };
        // The sixth cell is the stored promrank, with "-1" blank, rather than column 5, matching
        // the sheet's titles.
        sheet.push_back({cell(0), cell(1), cell(2), cell(3), cell(4), utf8(Shown(At(position).promrank)), cell(7),
                         cell(8)});
    }
    return sheet;
}
