#include "KeywordModel.h"

#include "CodePage.h"
#include "RankKey.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_set>

namespace {

constexpr const char kNotChecked[] = "-1";
constexpr int kNaturalRankColumn = 4;
constexpr int kLevelColumn = 8;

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

const char* ResultText(const KeywordRow& row, int column)
{
    const char* text = SortText(row, column);
    return std::strcmp(text, kNotChecked) == 0 ? "" : text;
}

} // namespace

std::vector<KeywordRow> KeywordModel::SetRows(std::vector<KeywordRow> rows)
{
    rows_.swap(rows);
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), size_t{0});
    Reindex();
    Resort();
    return rows;
}

void KeywordModel::Clear()
{
    SetRows({});
    unchecked_.clear();
}

void KeywordModel::Reindex()
{
    index_.clear();
    for (size_t i = rows_.size(); i-- > 0;)
        index_[rows_[i].wordid] = i;  // the first row of an id wins
}

std::string KeywordModel::LevelText(int wordtype)
{
    static const std::string kLevels[] = {Gbk("普通关键词"), Gbk("次重点关键词"), Gbk("重点关键词")};
    return wordtype >= 0 && wordtype <= 2 ? kLevels[wordtype] : std::string();
}

std::string KeywordModel::CellText(int position, int column) const
{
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

std::string KeywordModel::FindtimeText(const KeywordRow& row) const
{
    const std::string findtime = ResultText(row, 7);
    if (!IsUnchecked(row.wordid))
        return findtime;
    static const std::string kUnchecked = Gbk("本次未能检测");
    return findtime.empty() ? kUnchecked : kUnchecked + Gbk("（上次 ") + findtime + Gbk("）");
}

// Texts compare by unsigned bytes, a prefix first (strcmp): the code page's
// byte order. Natural ranks compare by their numbers (RankKey).
void KeywordModel::Sort(int code)
{
    sortCode_ = code;
    const bool descending = code >= 11 && code <= 18;
    const int column = descending ? code - 10 : code;
    if (column < 1 || column > 8)
        return;
    auto sortBy = [&](auto less) {
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return descending ? less(b, a) : less(a, b); });
    };
    if (column == kNaturalRankColumn) {
        std::vector<RankKey> keys;
        keys.reserve(rows_.size());
        for (const KeywordRow& row : rows_)
            keys.emplace_back(row.naturalrank);
        sortBy([&](size_t a, size_t b) { return keys[a] < keys[b]; });
    } else if (column == kLevelColumn) {
        sortBy([&](size_t a, size_t b) { return rows_[a].wordtype < rows_[b].wordtype; });
    } else {
        sortBy([&](size_t a, size_t b) {
            return std::strcmp(SortText(rows_[a], column), SortText(rows_[b], column)) < 0;
        });
    }
}

void KeywordModel::MarkUnchecked(const std::vector<int>& wordids)
{
    unchecked_.insert(wordids.begin(), wordids.end());
}

void KeywordModel::ResetResults()
{
    unchecked_.clear();
    for (KeywordRow& row : rows_) {
        for (char* field : {row.infofingerprint, row.infofingerprint360, row.naturalrank, row.promrank,
                            row.findtime})
            std::strcpy(field, kNotChecked);
        CopyToField(row.newmedia, kNotChecked);
        CopyToField(row.recommendmedia, kNotChecked);
    }
}

bool KeywordModel::ApplySummary(const KeywordSummary& summary)
{
    auto found = index_.find(summary.wordid);
    if (found == index_.end())
        return false;
    KeywordRow& row = rows_[found->second];
    CopyToField(row.infofingerprint, summary.infofingerprint);
    CopyToField(row.infofingerprint360, summary.infofingerprint360);
    CopyToField(row.naturalrank, summary.naturalrank);
    CopyToField(row.promrank, summary.promrank);
    CopyToField(row.findtime, summary.findtime);
    CopyToField(row.newmedia, summary.newmedia);
    return true;
}

void KeywordModel::SetLevel(const std::vector<int>& wordids, int level)
{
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
    auto utf8 = [](const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); };
    for (int position = 0; position < Count(); ++position) {
        const KeywordRow& row = At(position);
        sheet.push_back({std::to_string(position + 1), utf8(row.wordname), utf8(row.infofingerprint),
                         utf8(row.infofingerprint360), utf8(row.naturalrank), utf8(row.promrank),
                         utf8(IsUnchecked(row.wordid) ? FindtimeText(row) : std::string(row.findtime)),
                         utf8(LevelText(row.wordtype))});
    }
    return sheet;
}
