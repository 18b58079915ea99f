#include "StoredText.h"

#include "CodePage.h"
#include "WhiteSpace.h"

#include <algorithm>
#include <cstdio>

namespace {

// The line of `text` around position `at`, without its line break and the
// white space around it, and where `at` stands in it.
struct LinePlace {
    std::wstring_view line;
    std::size_t at;
};

LinePlace LineAt(std::wstring_view text, std::size_t at)
{
    const std::size_t before = text.rfind(L'\n', at);
    const std::size_t begin = before == std::wstring_view::npos ? 0 : before + 1;
    const std::size_t end = std::min(text.find(L'\n', at), text.size());
    const std::wstring_view whole = text.substr(begin, end - begin);
    const std::wstring_view line = TrimWhiteSpace(whole);
    const std::size_t lineBegin = begin + std::size_t(line.data() - whole.data());
    return {line, at >= lineBegin ? at - lineBegin : 0};
}

bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// What no one sees on the screen: control characters, blanks, the
// characters Unicode says to ignore in display (U+200B, U+FEFF and their
// kind), and private, surrogate or out-of-range code points.
bool IsInvisible(wchar_t c)
{
    struct Range {
        wchar_t first, last;
    };
    static constexpr Range kIgnorable[] = {
        {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
        {0xD800, 0xF8FF}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
    };
    return IsControl(c) || IsWhiteSpace(c) || c > 0x10FFFF ||
           std::any_of(std::begin(kIgnorable), std::end(kIgnorable),
                       [c](const Range& range) { return c >= range.first && c <= range.last; });
}

// A character of the line as a message names it: itself between quotes,
// or, one that cannot be seen, its code point and its place in the line.
std::wstring CharacterNamed(const LinePlace& place)
{
    const wchar_t c = place.line[place.at];
    if (!IsInvisible(c))
        return L"字符“" + std::wstring(1, c) + L"”";
    wchar_t codePoint[16];
    std::swprintf(codePoint, std::size(codePoint), L"U+%04X", unsigned(c));
    return L"第" + std::to_wstring(place.at + 1) + L"个字符（" + codePoint + L"）";
}

} // namespace

std::wstring ShortQuoted(std::wstring_view text, std::size_t shownChars)
{
    if (text.size() <= shownChars)
        return L"“" + std::wstring(text) + L"”";
    return L"“" + std::wstring(text.substr(0, shownChars)) + L"…”";
}

StoredAnsi ToStoredAnsi(std::wstring_view text)
{
    if (std::optional<std::string> ansi = codepage::WideToAnsiExact(text))
        return {std::move(*ansi), std::nullopt};
    std::size_t at = 0;
    while (at < text.size() && codepage::WideToAnsiExact(text.substr(at, 1)))
        ++at;
    if (at == text.size())
        return {{}, ShortQuoted(LineAt(text, 0).line) + L"中有字符无法保存（系统不支持该字符），请修改！"};
    const LinePlace place = LineAt(text, at);
    return {{}, ShortQuoted(place.line) + L"中的" + CharacterNamed(place) + L"无法保存（系统不支持该字符），请修改！"};
}

std::optional<std::wstring> ControlCharacterNamed(std::wstring_view line)
{
    const auto control = std::find_if(line.begin(), line.end(), IsControl);
    if (control == line.end())
        return std::nullopt;
    const LinePlace place{line, std::size_t(control - line.begin())};
    return ShortQuoted(line) + L"中的" + CharacterNamed(place);
}

std::optional<std::wstring> ControlCharacterRefusal(std::wstring_view line)
{
    const std::optional<std::wstring> named = ControlCharacterNamed(line);
    if (!named)
        return std::nullopt;
    return *named + L"是控制字符，不能保存，请修改！";
}

StoredAnsi ToStoredName(std::wstring_view text)
{
    const std::wstring_view name = TrimWhiteSpace(text);
    if (std::optional<std::wstring> refusal = ControlCharacterRefusal(name))
        return {{}, std::move(refusal)};
    return ToStoredAnsi(name);
}
