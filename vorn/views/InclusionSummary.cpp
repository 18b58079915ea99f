/*
 * Builds the caption text of a finished inclusion check, with each label between two U+0008 marks.
 * CaptionBarHtml then turns such a text into the bar's rich text, switching bold at each mark.
 */
#include "InclusionSummary.h"

#include "CellTips.h"

#include <charconv>

namespace {

// Each mark flips bold, so marks must come in pairs around a label.
constexpr wchar_t kBold = L'\b';
constexpr wchar_t kLead[] = L"  ";
constexpr wchar_t kGap[] = L"            ";

std::wstring Counter(const wchar_t* label, int count)
{
    return kBold + std::wstring(label) + kBold + std::to_wstring(count);
}

// "    50.00%": the share stored in single precision, as the caption always
// showed it.
std::wstring Percent(int count, int total)
{
    // This is only reached when total > 0, so it never divides by zero. For count 1 and total 3,
    // the share is 33.333..., kept as a float and printed as "33.33".
    const float share = float(double(count) * 100 / total);
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, share, std::chars_format::fixed, 2).ptr;
    return L"    " + std::wstring(digits, end) + L"%";
}

} // namespace

std::wstring InclusionSummaryText(const InclusionCounts& counts)
{
    const int total = counts.checked;
    const int notIncluded = total - counts.included;
    std::wstring text = kLead + Counter(L"总：", total);
    if (total > 0) {
        if (counts.firstPage > 0)
            text += kGap + Counter(L"首页：", counts.firstPage) + Percent(counts.firstPage, total);
        text += kGap + Counter(L"收录：", counts.included) + Percent(counts.included, total);
        if (notIncluded > 0)
            text += kGap + Counter(L"未收录：", notIncluded) + Percent(notIncluded, total);
    }
    if (counts.notChecked > 0)
        text += kGap + Counter(L"未检测：", counts.notChecked);
    return text;
}

std::wstring CaptionBarHtml(std::wstring_view marked)
{
    std::wstring html;
    bool bold = false;
    // The loop runs once past the last mark, so the text after it is kept. For "  \b总：\b5" the
    // pieces are "  ", "总：" and "5", and only the second is bold.
    for (size_t begin = 0; begin <= marked.size();) {
        size_t end = marked.find(kBold, begin);
        if (end == std::wstring_view::npos)
            end = marked.size();
        std::wstring piece = HtmlEscaped(marked.substr(begin, end - begin));
        // Spaces become &nbsp; because HTML would otherwise collapse the twelve-space gaps. The
        // search resumes at the replaced spot, which holds no space.
        for (size_t space = piece.find(L' '); space != std::wstring::npos; space = piece.find(L' ', space))
            piece.replace(space, 1, L"&nbsp;");
        // An empty piece between two adjacent marks adds no empty bold tags.
        html += bold && !piece.empty() ? L"<b>" + piece + L"</b>" : piece;
        bold = !bold;
        begin = end + 1;
    }
    return html;
}
