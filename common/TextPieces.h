#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pieces of a text between separators, without the empty ones; the
// others as they stand (not trimmed).
template <class Char>
std::vector<std::basic_string<Char>> NonEmptyPieces(std::basic_string_view<Char> text, Char separator)
{
    std::vector<std::basic_string<Char>> pieces;
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = text.find(separator, begin);
        if (end == std::basic_string_view<Char>::npos)
            end = text.size();
        if (end > begin)
            pieces.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return pieces;
}
