#include "ListImports.h"

#include "ADOConnection.h"
#include "AnsiPath.h"
#include "CodePage.h"
#include "MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>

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

// UTF-8 when the file says so with a byte-order mark, or when it holds
// bytes above ASCII that all form valid UTF-8 (GBK text seldom does);
// otherwise the program's own code page.
bool IsUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int trail = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                                                                       : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
        if (trail < 0 || bytes.size() - i <= static_cast<std::size_t>(trail))
            return false;
        char32_t code = trail == 0 ? lead : lead & (0x3F >> trail);
        for (int k = 1; k <= trail; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kShortest[trail] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += trail + 1;
    }
    return true;
}

std::string TextFileToAnsi(std::string bytes)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark))
        return codepage::WideToAnsi(codepage::Utf8ToWide(std::string_view(bytes).substr(kByteOrderMark.size())));
    const bool aboveAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    return aboveAscii && IsUtf8(bytes) ? codepage::WideToAnsi(codepage::Utf8ToWide(bytes)) : bytes;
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
    std::string bytes;
    char buffer[64 * 1024];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.append(buffer, got);
    // A read that broke off (a folder, a failing disk) is no list.
    if (std::ferror(file.get()))
        return;

    Lines lines;
    CMyString line;
    const auto endLine = [&] {
        line.Trim();
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    };
    for (char c : TextFileToAnsi(std::move(bytes))) {
        if (c == '\n')
            endLine();
        else if (c != '\r')
            line.push_back(c);
    }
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
