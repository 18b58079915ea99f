#include "InclusionQueryInput.h"

#include "CodePage.h"

using MYSTRING_QV::CMyString;

std::vector<CMyString> InclusionQueryInput::SplitLines(const std::wstring& text)
{
    return CMyString(codepage::WideToAnsi(text)).Split('\n');
}

const wchar_t* InclusionQueryInput::ConfirmUrls(const std::wstring& text)
{
    if (text == kUrlPlaceholder)
        return L"请输入网址！";
    urlText = text;
    urls = SplitLines(text);
    keywords.clear();
    return nullptr;
}

const wchar_t* InclusionQueryInput::ConfirmRanked(const std::wstring& urlLines, const std::wstring& keywordLines)
{
    if (urlLines == kRankedUrlPlaceholder)
        return L"请输入网址！";
    if (keywordLines == kRankedKeywordPlaceholder)
        return L"请输入关键词！";
    urlText = urlLines;
    keywordText = keywordLines;
    urls = SplitLines(urlLines);
    keywords = SplitLines(keywordLines);
    return urls.size() == keywords.size() ? nullptr : L"请保持左侧词条与右侧网址一一对应";
}

void InclusionQueryInput::BuildQueryRows(std::vector<InclusionQueryRow>* out, int* hasKeywords) const
{
    *hasKeywords = keywords.empty() ? 0 : 1;
    // Lines of differing counts never pass the OK check; a URL without a
    // keyword line is not ranked.
    for (size_t i = 0; i < urls.size(); ++i) {
        InclusionQueryRow row;
        row.id = int(i);
        row.url = urls[i];
        if (i < keywords.size())
            row.keyword = keywords[i];
        out->push_back(std::move(row));
    }
}
