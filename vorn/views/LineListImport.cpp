/*
 * Picks a reader for a chosen file by its extension, runs it with every failure kept inside, and
 * turns an edited list back into what is stored. ChangedLines compares the edited text with the
 * text shown, so only the lines the user added or changed are checked. TypedKeywords and
 * TypedLinesRefusal are both built on that comparison, and JoinLines gives the wide text a list is
 * shown as.
 */
#include "LineListImport.h"

#include "CodePage.h"
#include "DataRecords.h"
#include "ListImports.h"
#include "StoredText.h"
#include "WhiteSpace.h"

#include <algorithm>
#include <cctype>
#include <set>

using MYSTRING_QV::CMyString;

LineListReader ReaderFor(const std::string& path, bool keywordMode)
{
    const std::size_t dot = path.rfind('.');
    // A path of four characters or fewer, such as "a.tx", or one with no dot, gets None. "x.TXT"
    // is lowercased to "txt" and is read as text lines.
    if (path.size() <= 4 || dot == std::string::npos)
        return LineListReader::None;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "xls" || extension == "xlsx")
        return keywordMode ? LineListReader::ExcelKeywords : LineListReader::ExcelUrls;
    if (extension == "txt")
        return LineListReader::TextLines;
    return LineListReader::WrongType;
}

std::optional<std::vector<CMyString>> ReadLineList(LineListReader reader, const std::string& path)
{
    std::vector<CMyString> lines;
    // Stays false for None and WrongType and when a reader throws, so all three give nothing
    // rather than an empty list.
    bool read = false;
    try {
        switch (reader) {
        case LineListReader::TextLines:
            read = ImportTextLines(path.c_str(), &lines);
            break;
        case LineListReader::ExcelKeywords:
            read = ImportExcelKeywords(path.c_str(), &lines);
            break;
        case LineListReader::ExcelUrls:
            read = ImportExcelUrls(path.c_str(), &lines);
            break;
        case LineListReader::None:
        case LineListReader::WrongType:
            break;
        }
    } catch (...) {
        // A reader that could not even start (no workbook reader) reads no list.
    }
    if (!read)
        return std::nullopt;
    return lines;
}

void ReadUrlKeywordLists(const std::string& path, std::vector<CMyString>* urls, std::vector<CMyString>* keywords)
{
    urls->clear();
    keywords->clear();
    try {
        ImportExcelKeywordUrls(path.c_str(), urls, keywords);
    } catch (...) {
        // A reader that throws partway may have filled one list; clearing both keeps the rule that
        // a failed read leaves both empty.
        urls->clear();
        keywords->clear();
    }
}

std::wstring JoinLines(const std::vector<CMyString>& lines)
{
    std::string text;
    for (const CMyString& line : lines)
        text += line + "\n";
    return codepage::AnsiToWide(text);
}

std::vector<std::wstring> ChangedLines(std::wstring_view shown, std::wstring_view edited)
{
    const auto meant = [](std::wstring_view text) {
        std::vector<std::wstring> lines;
        // The bound is <= so that text after the last newline is still read. Example: "a\nb" gives
        // "a" and "b"; "a\n" gives "a" and then a blank line, which is dropped.
        for (std::size_t begin = 0; begin <= text.size();) {
            const std::size_t end = std::min(text.find(L'\n', begin), text.size());
            if (const std::wstring_view line = TrimWhiteSpace(text.substr(begin, end - begin)); !line.empty())
                lines.emplace_back(line);
            begin = end + 1;
        }
        return lines;
    };
    // A multiset counts copies: with "x" shown twice and typed three times, one "x" comes back as
    // changed.
    std::multiset<std::wstring> unmatched;
    for (std::wstring& line : meant(shown))
        unmatched.insert(std::move(line));
    std::vector<std::wstring> changed;
    for (std::wstring& line : meant(edited)) {
        if (const auto match = unmatched.find(line); match != unmatched.end())
            unmatched.erase(match);
        else
            changed.push_back(std::move(line));
    }
    return changed;
}

TypedKeywordList TypedKeywords(const std::wstring& text, const std::wstring& shown)
{
    // The first changed line that fails a check refuses the whole list, with no keywords.
    for (const std::wstring& keyword : ChangedLines(shown, text)) {
        if (std::optional<std::wstring> refusal = ToStoredAnsi(keyword).refusal)
            return {{}, std::move(refusal)};
        if (std::optional<std::wstring> refusal = ControlCharacterRefusal(keyword))
            return {{}, std::move(refusal)};
        // The length is counted in wide characters of the trimmed line.
        if (keyword.size() > kKeywordMaxChars)
            return {{}, L"关键词" + ShortQuoted(keyword) + L"过长（最多" + std::to_wstring(kKeywordMaxChars) +
                            L"个字），请修改！"};
    }
    // Every line converts whole: the changed ones were checked, and the
    // others came from the database in GBK.
    return {MeantLines(CMyString(codepage::WideToAnsi(TrimEachLine(text))).Split('\n')), std::nullopt};
}

std::optional<std::wstring> TypedLinesRefusal(const std::wstring& text, const std::wstring& shown)
{
    // Only the GBK conversion is checked here; control characters and length are not, unlike in
    // TypedKeywords.
    for (const std::wstring& line : ChangedLines(shown, text))
        if (std::optional<std::wstring> refusal = ToStoredAnsi(line).refusal)
            return refusal;
    return std::nullopt;
}
