#include "ListImports.h"

#include "ADOConnection.h"
#include "AnsiPath.h"
#include "MessageBox.h"

#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>

using MYSTRING_QV::CMyString;

namespace {

using Lines = std::vector<CMyString>;

const wchar_t kKeywordTitle[] = L"关键词";
const wchar_t kUrlTitle[] = L"网址";
const wchar_t kFailureCaption[] = L"excel访问错误";
const wchar_t kKeywordsFailure[] = L"加载失败, 请检查excel文件内容格式是否正确\n(Excel第一列标题必须为\"关键词\")";
const wchar_t kUrlsFailure[] = L"加载失败, 请检查excel文件内容格式是否正确\n(Excel第一列标题必须为\"网址\")";

// The keyword import keeps an empty cell as an empty item; the URL imports
// read cells as text, which an empty cell does not have.
enum class EmptyCells { KeepEmpty, Fail };

struct ColumnRead {
    const wchar_t* title;
    EmptyCells emptyCells;
    Lines values;
};

CMyString ValueOf(IADORecordSet& records, const CMyString& field, EmptyCells emptyCells)
{
    if (emptyCells == EmptyCells::Fail)
        return CMyString(records.GetFieldValue(field.c_str()));
    return CMyString::FromWide(CellText(records.GetCollect(field)).value_or(L"").c_str());
}

bool ReadColumn(IADOConnection& connection, ColumnRead& column)
{
    const CMyString field = CMyString::FromWide(column.title);
    const ADORecordSetPtr records(connection.OpenRecordset(("SELECT " + field + " FROM [Sheet1$]").c_str()));
    if (!records)
        return false;
    try {
        for (; !records->IsEOF(); records->MoveNext())
            column.values.push_back(ValueOf(*records, field, column.emptyCells));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Reads the columns of Sheet1 in order through one connection, trying the
// binary workbook format first; false when the workbook, the sheet or any
// of the columns cannot be read.
bool ReadSheet1Columns(const char* path, std::span<ColumnRead> columns)
{
    const ADOConnectionPtr connection(CreateADOConnection());
    if (!connection)
        throw std::invalid_argument("no Excel reader");
    if (!connection->Open(kExcel8Connection, path) && !connection->Open(kExcel12XmlConnection, path))
        return false;
    for (ColumnRead& column : columns)
        if (!ReadColumn(*connection, column))
            return false;
    return true;
}

void ReportFailure(const wchar_t* text) { ShowMessageBox(nullptr, text, kFailureCaption, MB_OK); }

} // namespace

void ImportTextLines(const char* path, Lines* out)
{
    if (!path)
        return;
    // Read only: a file the user may not change is still a list to import.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(AnsiPathToNative(path).c_str(), "rb"), std::fclose);
    if (!file)
        return;
    Lines lines;
    CMyString line;
    const auto endLine = [&] {
        line.Trim();
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    };
    for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get())) {
        if (c == '\n')
            endLine();
        else if (c != '\r')
            line.push_back(static_cast<char>(c));
    }
    // A read that broke off (a folder, a failing disk) is no list.
    if (std::ferror(file.get()))
        return;
    endLine();
    *out = std::move(lines);
}

void ImportExcelKeywords(const char* path, Lines* out)
{
    ColumnRead keywords{kKeywordTitle, EmptyCells::KeepEmpty, {}};
    if (ReadSheet1Columns(path, {&keywords, 1}))
        *out = std::move(keywords.values);
    else
        ReportFailure(kKeywordsFailure);
}

void ImportExcelUrls(const char* path, Lines* out)
{
    ColumnRead urls{kUrlTitle, EmptyCells::Fail, {}};
    if (ReadSheet1Columns(path, {&urls, 1}))
        *out = std::move(urls.values);
    else
        ReportFailure(kUrlsFailure);
}

void ImportExcelKeywordUrls(const char* path, Lines* urls, Lines* keywords)
{
    ColumnRead columns[] = {{kUrlTitle, EmptyCells::Fail, {}}, {kKeywordTitle, EmptyCells::Fail, {}}};
    if (ReadSheet1Columns(path, columns)) {
        *urls = std::move(columns[0].values);
        *keywords = std::move(columns[1].values);
    } else {
        ReportFailure(kUrlsFailure);
    }
}
