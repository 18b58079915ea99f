/*
 * Trims Unicode white space from wide text, whole or line by line, and trims the same blanks from
 * GBK text without splitting its double-byte characters.
 */
#include "WhiteSpace.h"

#include <algorithm>
#include <string>

bool IsWhiteSpace(wchar_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        // The listed code points, plus the spaces from U+2000 to U+200A.
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::wstring_view TrimWhiteSpace(std::wstring_view text)
{
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::wstring TrimEachLine(std::wstring_view text)
{
    std::wstring trimmed;
    trimmed.reserve(text.size());
    for (std::size_t begin = 0;;) {
        // A text without "\n" is one line. A final "\n" leaves an empty last line, so "a \n"
        // becomes "a\n", and a "\r" before "\n" is trimmed as white space.
        const std::size_t end = std::min(text.find(L'\n', begin), text.size());
        trimmed += TrimWhiteSpace(text.substr(begin, end - begin));
        if (end == text.size())
            return trimmed;
        trimmed += L'\n';
        begin = end + 1;
    }
}

std::string_view TrimAnsiWhiteSpace(std::string_view ansi)
{
    // Where each character starts: a lead byte (0x81-0xFE) takes the byte
    // after it along.
    const auto width = [&](std::size_t at) {
        const auto lead = static_cast<unsigned char>(ansi[at]);
        // A lead byte that is the very last byte stands alone as one byte.
        return lead >= 0x81 && lead <= 0xFE && at + 1 < ansi.size() ? std::size_t{2} : std::size_t{1};
    };
    const auto blank = [&](std::size_t at, std::size_t size) {
        const auto byte = static_cast<unsigned char>(ansi[at]);
        // A single byte counts only below 0x80, so a lone 0xA0 is never taken for U+00A0.
        return size == 1 ? byte < 0x80 && IsWhiteSpace(byte) : ansi.substr(at, 2) == "\xA1\xA1";
    };
    std::size_t begin = 0;
    while (begin < ansi.size() && blank(begin, width(begin)))
        begin += width(begin);
    std::size_t end = begin;
    // end stays just past the last non-blank character: "\xA1\xA1 a \xA1\xA1" gives "a". An
    // all-blank text leaves begin and end at the size, an empty view.
    for (std::size_t at = begin; at < ansi.size(); at += width(at))
        if (!blank(at, width(at)))
            end = at + width(at);
    return ansi.substr(begin, end - begin);
}
