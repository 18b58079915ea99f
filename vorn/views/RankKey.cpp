/*
 * Finds each "第" in the cell, converted once to the program's code page, and keeps the unsigned
 * number right after it. The comparison puts ranked cells first, then compares the number lists
 * element by element, then compares the bytes.
 */
#include "RankKey.h"

#include "CodePage.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const std::string& RankMarker()
{
    static const std::string marker = codepage::WideToAnsi(L"第");
    return marker;
}

} // namespace

RankKey::RankKey(const char* cell) : cell_(cell)
{
    const std::string_view text(cell);
    const std::string& marker = RankMarker();
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at)) {
        at += marker.size();
        unsigned number = 0;
        // A marker followed by no digits, or by a number too large for unsigned, adds nothing. The
        // scan goes on after that marker either way.
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), number);
        if (error == std::errc{})
            numbers_.push_back(number);
    }
}

bool RankKey::operator<(const RankKey& other) const
{
    const bool ranked = !numbers_.empty(), otherRanked = !other.numbers_.empty();
    if (ranked != otherRanked)
        return ranked;
    if (numbers_ != other.numbers_)
        return numbers_ < other.numbers_;
    return std::strcmp(cell_, other.cell_) < 0;
}
