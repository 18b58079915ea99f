/*
 * Text helpers for building result and article pages: HTML escaping, query-word highlighting,
 * quoting URLs in attributes, date and count formatting, and shortening addresses for display.
 * Escaping and URL quoting share one character-substitution routine. Every function is pure and
 * keeps no state between calls.
 */
#include "Html.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace searchsim {

namespace {

// Replaces each listed character by its text; everything else stays.
std::string Substitute(std::string_view text, std::initializer_list<std::pair<char, const char*>> table)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // A linear scan of the table is enough, because each table here has three or four entries.
        const auto* entry = std::find_if(table.begin(), table.end(), [c](const auto& e) { return e.first == c; });
        if (entry != table.end())
            out += entry->second;
        else
            out += c;
    }
    return out;
}

} // namespace

std::string EscapeHtml(std::string_view text)
{
    return Substitute(text, {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}});
}

std::string Highlight(std::string_view text, std::string_view word)
{
    // With an empty word, find would keep matching at the same position, so the loop below could
    // never move forward.
    if (word.empty())
        return EscapeHtml(text);
    std::string out;
    size_t from = 0;
    // Each pass escapes the text before the match, then the match itself; e.g. "a<b a" with "a"
    // gives "<em>a</em>&lt;b <em>a</em>".
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, from)) {
        out += EscapeHtml(text.substr(from, at - from));
        out += "<em>" + EscapeHtml(word) + "</em>";
        from = at + word.size();
    }
    out += EscapeHtml(text.substr(from));
    return out;
}

std::string UrlAttr(std::string_view url)
{
    return Substitute(url, {{'"', "%22"}, {'<', "%3C"}, {'>', "%3E"}});
}

std::string ChineseDate(std::string_view date)
{
    int year = 0, month = 0, day = 0;
    char dash1 = 0, dash2 = 0, rest = 0;
    const std::string text(date);
    // The sixth %c only succeeds when something follows the day, so "2014-3-7x" yields 6 and is
    // rejected. to_string drops leading zeros: "2014-03-07" gives "2014年3月7日".
    if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d%c", &year, &dash1, &month, &dash2, &day, &rest) != 5 ||
        dash1 != '-' || dash2 != '-')
        return {};
    return std::to_string(year) + "年" + std::to_string(month) + "月" + std::to_string(day) + "日";
}

std::string GroupThousands(std::uint64_t number)
{
    std::string digits = std::to_string(number);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before every digit that has a multiple of three digits after it: for
        // "1230000" (7 digits) that is before index 1 and index 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string DisplayAddress(std::string_view url)
{
    constexpr size_t kShown = 36;
    if (auto scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    if (url.size() <= kShown)
        return std::string(url);
    // Cut on a byte boundary that never splits a UTF-8 sequence.
    size_t cut = kShown;
    // Stepping back past continuation bytes (10xxxxxx) stops at the first byte of a sequence, so
    // the prefix ends on a whole character.
    while (cut > 0 && (static_cast<unsigned char>(url[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(url.substr(0, cut)) + "...";
}

} // namespace searchsim
