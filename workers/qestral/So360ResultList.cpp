#include "So360ResultList.h"

#include "ElementEnd.h"
#include "PerlRegex.h"

#include <optional>

using MYSTRING_QV::CMyString;

namespace {

constexpr unsigned kFlags = CPerlRegex::kSingleLine | CPerlRegex::kIgnoreCase | CPerlRegex::kBounded;

struct Item {
    std::size_t begin;
    std::size_t end;
};

// The next item that opens at or after `from`, with everything up to the
// end of the li that closes it; none when the text ends first.
std::optional<Item> NextItem(std::string_view text, std::size_t from)
{
    static const CPerlRegex opening("<li[^<>]*class=\"res-list\">", kFlags);
    const auto open = opening.Search(text, from);
    if (!open)
        return std::nullopt;
    // A nested sitelink list does not cut the item short. If the text ends before the li closes,
    // the walk stops.
    const auto end = ElementEnd(text, open->End(), "li", TagCase::Ignore);
    if (!end)
        return std::nullopt;
    return Item{open->Begin(), *end};
}

void AppendLink(std::string_view item, std::vector<CMyString>& links)
{
    static const CPerlRegex anchor("<a[^<>]+href=\"(http://[^\\s]+)\"[^<>]*>", kFlags);
    if (const auto found = anchor.Search(item)) {
        const std::string_view link = found->Group(item, 1);
        if (!link.empty())
            links.emplace_back(std::string(link));
    }
}

} // namespace

std::vector<CMyString> Read360ResultList(std::string_view page)
{
    static const CPerlRegex firstItem("<li\\s*id=\"first\"\\sclass=\"res-list\">", kFlags);
    static const CPerlRegex lastItem("<li\\s*id=\"last\"\\sclass=\"res-list\">", kFlags);
    std::vector<CMyString> links;
    const auto first = firstItem.Search(page);
    // The "last" item is only looked for once "first" was found; without both, the result is
    // empty.
    const auto last = first ? lastItem.Search(page) : std::nullopt;
    if (!last)
        return links;
    // Walking only the text before the last item stops the loop at that item, which is read on its
    // own below.
    const std::string_view beforeLast = page.substr(0, last->Begin());
    for (auto item = NextItem(beforeLast, first->Begin()); item; item = NextItem(beforeLast, item->end))
        AppendLink(beforeLast.substr(item->begin, item->end - item->begin), links);
    // The full page is searched here because the last item closes beyond the cut text.
    if (const auto item = NextItem(page, last->Begin()))
        AppendLink(page.substr(item->begin, item->end - item->begin), links);
    return links;
}

bool Is360ResultPage(std::string_view page)
{
    // Any one of the three marks is enough, so a page saying nothing was found still counts as a
    // result page.
    static const CPerlRegex marks("<ul[^<>]*class=\"result\"|<li[^<>]*class=\"res-list\"|<div[^<>]*id=\"no-result\"",
                                  kFlags);
    return marks.Search(page).has_value();
}
