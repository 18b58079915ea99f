#pragma once

#include "MyString.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the group-URL and keyword dialog and the inclusion query sheet read a
// file the user picked: the file's extension decides, whichever button
// chose it.

// The file dialogs' filters and the answer to any other extension.
inline constexpr char kTextFilesFilter[] = "Text Files(*.txt)";
inline constexpr char kExcelFilesFilter[] = "Microsoft Excel(*.xls *.xlsx);;ALL Files(*)";
inline constexpr wchar_t kWrongFileType[] = L"请选择正确的文件类型";

enum class LineListReader {
    None,           // a path too short to hold a name and an extension
    TextLines,      // .txt in any letter case
    ExcelKeywords,  // .xls/.xlsx in the keyword mode
    ExcelUrls,      // .xls/.xlsx in any other mode
    WrongType,      // any other extension
};

// `path` in the program's code page.
LineListReader ReaderFor(const std::string& path, bool keywordMode);

// Reads the file with the reader; the lines read, or nothing when the file
// gave no list (it could not be read, or the reader refused it). Failures
// of the readers never leave this function.
std::optional<std::vector<MYSTRING_QV::CMyString>> ReadLineList(LineListReader reader, const std::string& path);

// Columns "网址" and "关键词" of a workbook, into `urls` and `keywords`;
// both empty when it could not be read.
void ReadUrlKeywordLists(const std::string& path, std::vector<MYSTRING_QV::CMyString>* urls,
                         std::vector<MYSTRING_QV::CMyString>* keywords);

// Every line followed by "\n", as wide text.
std::wstring JoinLines(const std::vector<MYSTRING_QV::CMyString>& lines);

// The lines of `edited` that the user added or changed against the list
// `shown`: both trimmed of white space, blank lines left out, and a line
// that matches one shown (copies counted) left out too. Only these are
// checked before they are stored: a stored line the user left as it was
// goes back as it came, whatever a colleague's tool put in it.
std::vector<std::wstring> ChangedLines(std::wstring_view shown, std::wstring_view edited);

// The keywords of a list the user typed or imported, as they are stored:
// its lines in GBK as MeantLines gives them. Or the message refusing the
// list: a line the user added or changed against `shown` that GBK cannot
// hold, that holds a control character (a tab), or that is longer than its
// column, named.
struct TypedKeywordList {
    std::vector<MYSTRING_QV::CMyString> keywords;
    std::optional<std::wstring> refusal;
};
TypedKeywordList TypedKeywords(const std::wstring& text, const std::wstring& shown);

// Why a list of lines (group URLs) the user typed or imported cannot be
// stored: a line added or changed against `shown` that GBK cannot hold.
std::optional<std::wstring> TypedLinesRefusal(const std::wstring& text, const std::wstring& shown);
