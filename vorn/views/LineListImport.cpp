#include "LineListImport.h"

#include "CodePage.h"
#include "DataRecords.h"
#include "ListImports.h"
#include "StoredText.h"
#include "WhiteSpace.h"

#include <algorithm>
#include <cctype>

using MYSTRING_QV::CMyString;

LineListReader ReaderFor(const std::string& path, bool keywordMode)
{
    const std::size_t dot = path.rfind('.');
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

TypedKeywordList TypedKeywords(const std::wstring& text)
{
    StoredAnsi stored = ToStoredAnsi(TrimEachLine(text));
    if (stored.refusal)
        return {{}, std::move(stored.refusal)};
    TypedKeywordList list{MeantLines(CMyString(std::move(stored.ansi)).Split('\n')), std::nullopt};
    for (const CMyString& keyword : list.keywords) {
        const std::wstring wide = codepage::AnsiToWide(keyword);
        if (std::optional<std::wstring> refusal = ControlCharacterRefusal(wide))
            return {{}, std::move(refusal)};
        if (wide.size() > kKeywordMaxChars)
            return {{}, L"关键词" + ShortQuoted(wide) + L"过长（最多" + std::to_wstring(kKeywordMaxChars) +
                            L"个字），请修改！"};
    }
    return list;
}
