#include "StoredText.h"

#include "CodePage.h"

#include <algorithm>

namespace {

// The line of `text` around position `at`, without its line break and the
// blanks around it.
std::wstring_view LineAt(std::wstring_view text, std::size_t at)
{
    constexpr std::wstring_view kBlanks = L" \t\r";
    const std::size_t before = text.rfind(L'\n', at);
    const std::size_t begin = before == std::wstring_view::npos ? 0 : before + 1;
    const std::size_t end = std::min(text.find(L'\n', at), text.size());
    std::wstring_view line = text.substr(begin, end - begin);
    line.remove_prefix(std::min(line.find_first_not_of(kBlanks), line.size()));
    line.remove_suffix(line.size() - (line.find_last_not_of(kBlanks) + 1));
    return line;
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
    const std::wstring which = at < text.size() ? L"中的字符“" + std::wstring(1, text[at]) + L"”" : L"中有字符";
    return {{}, ShortQuoted(LineAt(text, at)) + which + L"无法保存（系统不支持该字符），请修改！"};
}
