#pragma once

#include "InclusionQueryRow.h"
#include "MyString.h"

#include <optional>
#include <string>
#include <vector>

// What the query sheet "收录查询" knows without its widgets: the texts
// confirmed last, their lines, and the checks of its OK button. URLs alone
// come from the page 收录; URLs with the keyword of the same line from the
// page 排名.
class InclusionQueryInput {
public:
    static constexpr wchar_t kUrlPlaceholder[] = L"每行输入一个网址";
    static constexpr wchar_t kRankedKeywordPlaceholder[] = L"左边输入与右边对应的关键词。";
    static constexpr wchar_t kRankedUrlPlaceholder[] = L"右边输入要查询的网址，一行一个。";

    // OK on the page 收录: nothing when the text is taken (it becomes the URL
    // text and its lines the URLs, without keywords), else the message for
    // the user. The lines are the text's in the program's code page, split
    // at every line feed; empty pieces are dropped, a carriage return stays
    // with its line. A text GBK cannot hold is refused.
    std::optional<std::wstring> ConfirmUrls(const std::wstring& text);
    // OK on the page 排名: nothing when taken. The texts and their lines are
    // kept also when the two counts of lines differ.
    std::optional<std::wstring> ConfirmRanked(const std::wstring& urlText, const std::wstring& keywordText);

    // Appends one row per URL line (id its index, the keyword of the same
    // line when there are keywords); *hasKeywords 1 when there are.
    void BuildQueryRows(std::vector<InclusionQueryRow>* out, int* hasKeywords) const;

    std::wstring urlText;
    std::wstring keywordText;
    std::vector<MYSTRING_QV::CMyString> urls;
    std::vector<MYSTRING_QV::CMyString> keywords;
};
