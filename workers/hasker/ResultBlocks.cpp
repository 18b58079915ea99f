/*
 * Locates the blocks of a Baidu result page by their id attributes and answers questions about
 * them. Parse fills four lists of [start, end) ranges: the natural results numbered by page, and
 * three promotion families, two of which have a fallback tag or id. The getters turn each range
 * back into text of the shared page and pull out its first link, last font text or last date, with
 * placeholders where none is found. The stop flag is read between blocks, so a stop cuts lists
 * short or makes a getter return false.
 */
#include "ResultBlocks.h"

#include "ElementEnd.h"
#include "PerlRegex.h"

#include <algorithm>
#include <iterator>

using MYSTRING_QV::CMyString;

namespace BAIDUSEARCH_QV {
namespace {

const char kNoLink[] = "about:blank";
const char kNoDate[] = "0000-00-00";

std::string_view TagName(BlockTag tag)
{
    switch (tag) {
    case BlockTag::Table: return "table";
    case BlockTag::Td: return "td";
    case BlockTag::Div: return "div";
    }
    return {};
}

const CPerlRegex& LinkPattern()
{
    // Lazy quantifiers keep the captured href inside one tag's quotes, and the first anchor
    // carrying an href wins.
    static const CPerlRegex pattern("<a[^<>]*?href=\"(.*?)\"[^<>]*?>", CPerlRegex::kSingleLine);
    return pattern;
}

const CPerlRegex& FontTextPattern()
{
    static const CPerlRegex pattern("<font[^<>]*?>([^<>]*?)</font>", CPerlRegex::kSingleLine);
    return pattern;
}

const CPerlRegex& DatePattern()
{
    // Only years 2000 to 2099 match, and month and day take one or two digits, so "2023-1-5"
    // matches too.
    static const CPerlRegex pattern(R"(20\d{2}-\d{1,2}-\d{1,2})", CPerlRegex::kSingleLine);
    return pattern;
}

// Ids as they stand in the page, with their double quotes.
std::vector<std::string> QuotedIds(const std::string& prefix, int first, int last)
{
    // Example: prefix "taw" with 0 to 2 gives "\"taw0\"", "\"taw1\"", "\"taw2\"".
    std::vector<std::string> ids;
    for (int n = first; n <= last; ++n)
        ids.push_back('"' + prefix + std::to_string(n) + '"');
    return ids;
}

} // namespace

std::optional<Block> FindBlock(BlockTag tag, std::string_view idText, std::string_view page, std::size_t from)
{
    const std::string name(TagName(tag));
    // The space before id= keeps an attribute that merely ends in id, such as data-id, from
    // matching.
    const CPerlRegex opening("<" + name + "[^<>]*? id=" + std::string(idText) + "[^<>]*?>", CPerlRegex::kSingleLine);
    const auto open = opening.Search(page, from);
    if (!open)
        return std::nullopt;
    // The search for the closing tag starts after the opening tag; when no closing tag is found,
    // the block is not found either.
    const auto end = ElementEnd(page, open->End(), name, TagCase::Exact);
    if (!end)
        return std::nullopt;
    return Block{open->Begin(), *end};
}

CMyString FirstLink(std::string_view block)
{
    const auto link = LinkPattern().Search(block);
    return link ? CMyString(std::string(link->Group(block, 1))) : CMyString(kNoLink);
}

std::vector<Block> CResultBlocks::FindSeries(BlockTag tag, const std::vector<std::string>& ids, std::size_t from) const
{
    std::vector<Block> blocks;
    // Each id is searched from the end of the block before it, so the list keeps page order, and a
    // gap ends it: with ids 1, 2 and 4 on the page, only blocks 1 and 2 are kept.
    for (const std::string& id : ids) {
        if (stopped_)
            break;
        const auto block = FindBlock(tag, id, page_, from);
        if (!block)
            break;
        blocks.push_back(*block);
        from = block->end;
    }
    return blocks;
}

bool CResultBlocks::Parse(int pageNumber)
{
    if (stopped_)
        return false;
    // Example: page 3 looks for the natural ids 21 to 30.
    const int firstNatural = (pageNumber - 1) * 10 + 1;
    natural_ = FindSeries(BlockTag::Table, QuotedIds("", firstNatural, firstNatural + 9), 0);

    // A promotion family falls back to its second form only when the table form found nothing, so
    // the two forms are never mixed in one list.
    group1_ = FindSeries(BlockTag::Table, QuotedIds("", 3001, 3009), 0);
    if (group1_.empty())
        group1_ = FindSeries(BlockTag::Div, QuotedIds("", 3001, 3009), 0);

    group2_ = FindSeries(BlockTag::Table, QuotedIds("", 4001, 4009), 0);
    if (group2_.empty())
        group2_ = FindSeries(BlockTag::Td, QuotedIds("taw", 0, 9), 0);

    group3_ = FindSeries(BlockTag::Div, QuotedIds("bdfs", 0, 9), 0);
    // Only the right-hand family decides the result; the other lists may be filled even when it is
    // false.
    return !group3_.empty();
}

std::string_view CResultBlocks::Text(const Block& block) const
{
    const std::string_view page(page_);
    // Clamping keeps substr in range if the page has shrunk since Parse: a block lying past the
    // end gives an empty view.
    const std::size_t start = std::min(block.start, page.size());
    return page.substr(start, std::min(block.end, page.size()) - start);
}

bool CResultBlocks::Links(const std::vector<Block>& blocks, std::vector<CMyString>& out) const
{
    if (stopped_)
        return false;
    out.clear();
    for (const Block& block : blocks)
        out.push_back(stopped_ ? CMyString(kNoLink) : FirstLink(Text(block)));
    return true;
}

bool CResultBlocks::GetNaturalLinks(std::vector<CMyString>& out) const { return Links(natural_, out); }
bool CResultBlocks::GetPromotionLinks1(std::vector<CMyString>& out) const { return Links(group1_, out); }
bool CResultBlocks::GetPromotionLinks2(std::vector<CMyString>& out) const { return Links(group2_, out); }
bool CResultBlocks::GetPromotionLinks3(std::vector<CMyString>& out) const { return Links(group3_, out); }

bool CResultBlocks::GetRightTexts(std::vector<CMyString>& out) const
{
    if (stopped_)
        return false;
    out.clear();
    for (const Block& block : group3_) {
        const std::string_view text = Text(block);
        // A block without a font element gives "about:blank", not an empty text.
        const auto font = FontTextPattern().SearchRightmost(text);
        out.push_back(font ? CMyString(std::string(font->Group(text, 1))) : CMyString(kNoLink));
    }
    return true;
}

bool CResultBlocks::GetNaturalDates(std::vector<CMyString>& out) const
{
    if (stopped_)
        return false;
    out.clear();
    for (const Block& block : natural_) {
        const std::string_view text = Text(block);
        const auto date = DatePattern().SearchRightmost(text);
        // Group 0 is the whole date.
        out.push_back(date ? CMyString(std::string(date->Group(text, 0))) : CMyString(kNoDate));
    }
    return true;
}

int CResultBlocks::FindNaturalPosition(const char* pattern) const
{
    // A null pattern is searched as an empty pattern.
    const CPerlRegex wanted(pattern ? pattern : "", CPerlRegex::kSingleLine);
    const auto found = std::find_if(natural_.begin(), natural_.end(),
                                    [&](const Block& block) { return wanted.Matches(Text(block)); });
    return found == natural_.end() ? -1 : static_cast<int>(std::distance(natural_.begin(), found)) + 1;
}

int CResultBlocks::FindPromotionPosition(const char* pattern, int* group) const
{
    const CPerlRegex wanted(pattern ? pattern : "", CPerlRegex::kSingleLine);
    const std::vector<Block>* families[] = {&group1_, &group2_, &group3_};
    int place = -1;
    int family = -1;
    // Families are tried in order 0, 1, 2 and the loop stops at the first one that holds a match:
    // a match in the third block of family 1 gives place 3 and group 1, even if family 2 also
    // matches.
    for (int f = 0; f < 3 && place < 0; ++f) {
        const auto& blocks = *families[f];
        const auto found = std::find_if(blocks.begin(), blocks.end(),
                                        [&](const Block& block) { return wanted.Matches(Text(block)); });
        if (found != blocks.end()) {
            place = static_cast<int>(std::distance(blocks.begin(), found)) + 1;
            family = f;
        }
    }
    if (group)
        *group = family;
    return place;
}

} // namespace BAIDUSEARCH_QV
