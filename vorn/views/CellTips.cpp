#include "CellTips.h"

#include "CodePage.h"
#include "TextPieces.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

std::wstring Link(std::wstring_view address)
{
    const std::wstring escaped = HtmlEscaped(address);
    return L"<a href=\"" + escaped + L"\">" + escaped + L"</a>";
}

// A stored media text: entries separated by commas; "-" and "-1" (nothing
// found, not checked yet) hold none.
std::vector<std::wstring> MediaEntries(std::string_view stored)
{
    std::vector<std::wstring> entries;
    if (stored == "-" || stored == "-1")
        return entries;
    const std::wstring text = codepage::AnsiToWide(stored);
    return NonEmptyPieces<wchar_t>(text, L',');
}

template <size_t N>
std::string_view Field(const char (&field)[N])
{
    return {field, strnlen(field, N)};
}

// Lines under a heading, one per entry.
template <typename Line>
std::wstring Listing(std::wstring_view heading, const std::vector<std::wstring>& entries,
                     Line line)
{
    if (entries.empty())
        return {};
    std::wstring html(heading);
    for (const std::wstring& entry : entries)
        html += L"<br>" + line(entry);
    return html;
}

// "address(date)": the address as a link, the date after it. An entry
// without a date is shown as plain text behind an empty link.
std::wstring NewMediaLine(std::wstring_view entry)
{
    const size_t paren = entry.find(L'(');
    const std::wstring_view name = paren == entry.npos ? std::wstring_view() : entry.substr(0, paren);
    const std::wstring_view rest = paren == entry.npos ? entry : entry.substr(paren);
    return Link(name) + HtmlEscaped(rest);
}

// "site address": the site's name, then its address as a link.
std::wstring RecommendedMediaLine(std::wstring_view entry)
{
    const size_t space = entry.find(L' ');
    const size_t split = space == entry.npos ? 0 : space + 1;
    return HtmlEscaped(entry.substr(0, split)) + Link(entry.substr(split));
}

} // namespace

std::wstring BuildMediaTips(const KeywordRow& row, int column)
{
    switch (column) {
    case 5:
        return Listing(L"本周新上线媒体:", MediaEntries(Field(row.newmedia)), NewMediaLine);
    case 6:
        return Listing(L"推荐发送媒体:", MediaEntries(Field(row.recommendmedia)),
                       RecommendedMediaLine);
    default:
        return {};
    }
}

std::wstring BuildInclusionTips(const std::string& url)
{
    if (url.empty() || url == "-" || url == "-1")
        return {};
    return L"收录网址:<br>" + Link(codepage::AnsiToWide(url));
}

std::wstring HtmlEscaped(std::wstring_view text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        case L'\'': escaped += L"&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}
