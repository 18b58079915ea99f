/*
 * Finds where an HTML element ends by counting opening and closing tags of its name from a given
 * offset.
 */
#include "ElementEnd.h"

#include <algorithm>
#include <string>

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWith(std::string_view text, std::string_view prefix, TagCase tagCase)
{
    if (tagCase == TagCase::Exact)
        return text.starts_with(prefix);
    // The size check comes first, so std::equal never reads past the text.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return AsciiLower(a) == AsciiLower(b);
           });
}

} // namespace

std::optional<std::size_t> ElementEnd(std::string_view text, std::size_t from, std::string_view name, TagCase tagCase)
{
    const std::string opens = "<" + std::string(name);
    const std::string closes = "</" + std::string(name) + ">";
    int depth = 1;
    // For "<b>x<b>y</b></b>z" with from 3 and name "b", the "<b" at 4 makes depth 2. The "</b>" at
    // 8 makes it 1, and the one at 12 makes it 0, so 12+4=16 is returned.
    for (std::size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const std::string_view rest = text.substr(at);
        if (StartsWith(rest, opens, tagCase))
            ++depth;
        else if (StartsWith(rest, closes, tagCase) && --depth == 0)
            return at + closes.size();
    }
    return std::nullopt;
}
