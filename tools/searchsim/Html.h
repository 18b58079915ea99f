#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small text helpers for writing pages.
namespace searchsim {

std::string EscapeHtml(std::string_view text);

// Escapes `text` and wraps every occurrence of `word` in <em>, the way
// result pages mark the words of the query.
std::string Highlight(std::string_view text, std::string_view word);

// A URL inside a double-quoted attribute. Ampersands stay as they are:
// readers take the attribute's bytes as the link, as browsers did with
// the engines' own pages.
std::string UrlAttr(std::string_view url);

// "2014-3-7" -> "2014年3月7日"; an empty text for anything else.
std::string ChineseDate(std::string_view date);

// 1230000 -> "1,230,000", as result counts are shown.
std::string GroupThousands(std::uint64_t number);

// A display address as result pages print it: no scheme, long paths cut
// with "...".
std::string DisplayAddress(std::string_view url);

} // namespace searchsim
