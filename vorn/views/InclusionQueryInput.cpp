/*
 * Turns the query sheet's OK texts into URL lines and keyword lines, and later into one query row
 * per URL line. ConfirmUrls or ConfirmRanked must succeed before BuildQueryRows reads what they
 * kept. A confirm on the URL-only page clears the keywords, so its rows come out unranked.
 */
#include "InclusionQueryInput.h"

#include "StoredText.h"

using MYSTRING_QV::CMyString;

std::optional<std::wstring> InclusionQueryInput::ConfirmUrls(const std::wstring& text)
{
    // A text equal to the hint still shown in the box counts as no input.
    if (text == kUrlPlaceholder)
        return L"请输入网址！";
    StoredAnsi stored = ToStoredAnsi(text);
    // A text that converts with a refusal is answered with that refusal, and nothing is kept.
    if (stored.refusal)
        return stored.refusal;
    urlText = text;
    urls = CMyString(std::move(stored.ansi)).Split('\n');
    keywords.clear();
    return std::nullopt;
}

std::optional<std::wstring> InclusionQueryInput::ConfirmRanked(const std::wstring& urlLines,
                                                               const std::wstring& keywordLines)
{
    // Both placeholders and both conversions are checked before anything is kept, so a refused
    // keyword text leaves the earlier confirm in place.
    if (urlLines == kRankedUrlPlaceholder)
        return L"请输入网址！";
    if (keywordLines == kRankedKeywordPlaceholder)
        return L"请输入关键词！";
    StoredAnsi storedUrls = ToStoredAnsi(urlLines);
    if (storedUrls.refusal)
        return storedUrls.refusal;
    StoredAnsi storedKeywords = ToStoredAnsi(keywordLines);
    if (storedKeywords.refusal)
        return storedKeywords.refusal;
    urlText = urlLines;
    keywordText = keywordLines;
    urls = CMyString(std::move(storedUrls.ansi)).Split('\n');
    keywords = CMyString(std::move(storedKeywords.ansi)).Split('\n');
    // The lines are already stored here: with 3 URL lines and 2 keyword lines, the message is
    // returned while urls holds 3 and keywords holds 2.
    if (urls.size() != keywords.size())
        return L"请保持左侧词条与右侧网址一一对应";
    return std::nullopt;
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
        // The guard only matters when the counts differ; otherwise each URL gets the keyword at
        // the same index.
        if (i < keywords.size())
            row.keyword = keywords[i];
        out->push_back(std::move(row));
    }
}
