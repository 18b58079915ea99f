#include "ListImports.h"

#include "ADOConnection.h"
#include "AnsiPath.h"
#include "AppTitle.h"
#include "CodePage.h"
#include "MessageBox.h"
#include "StoredText.h"
#include "WhiteSpace.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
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

// The URL imports fail on an empty cell; the keyword import passes it on
// to be dropped with the blank lines.
enum class EmptyCells { Keep, Fail };

struct ColumnRead {
    const wchar_t* title;
    EmptyCells emptyCells;
    Lines values;
};

// Why a workbook gave no list: the refusal of a text that cannot be stored,
// or, without one, what the importing function's own message says.
struct SheetFailure {
    std::optional<std::wstring> refusal;
};

std::wstring RowNamed(unsigned int row) { return L"第" + std::to_wstring(row) + L"行"; }

// A line holding a control character (a tab) is refused at once, by its
// row: later, among all the lines, the user could not find it.
std::optional<std::wstring> ControlCharacterAtRow(unsigned int row, const wchar_t* what, std::wstring_view line,
                                                  const wchar_t* remedy)
{
    const std::optional<std::wstring> named = ControlCharacterNamed(line);
    if (!named)
        return std::nullopt;
    return RowNamed(row) + what + *named + L"是控制字符，无法导入，" + remedy;
}

// The current record's value of the field; nothing for an empty cell that
// fails the import. A date cell, a formula without its result, and a text
// GBK cannot hold or holding a control character, throw their SheetFailure.
std::optional<CMyString> ValueOf(IADORecordSet& records, const CMyString& field, EmptyCells emptyCells)
{
    const CellValue value = records.GetCollect(field);
    if (const DateCell* date = std::get_if<DateCell>(&value))
        throw SheetFailure{RowNamed(date->row) + L"的单元格是日期“" + date->text +
                           L"”，无法导入，请在Excel中将该列设为文本格式后重新导入！"};
    if (std::holds_alternative<UncomputedFormula>(value))
        throw SheetFailure{RowNamed(records.GetRow()) +
                           L"的单元格是没有计算结果的公式，无法导入，请在Excel中打开并保存该文件后重新导入！"};
    const std::optional<std::wstring> text = CellText(value);
    if (!text && emptyCells == EmptyCells::Fail)
        return std::nullopt;
    const std::wstring whole = text.value_or(L"");
    const std::wstring_view trimmed = TrimWhiteSpace(whole);
    if (std::optional<std::wstring> refusal =
            ControlCharacterAtRow(records.GetRow(), L"的单元格", trimmed, L"请在Excel中修改后重新导入！"))
        throw SheetFailure{std::move(refusal)};
    StoredAnsi stored = ToStoredAnsi(trimmed);
    if (stored.refusal)
        throw SheetFailure{std::move(stored.refusal)};
    return CMyString(std::move(stored.ansi));
}

bool ReadColumn(IADOConnection& connection, ColumnRead& column)
{
    const CMyString field = CMyString::FromWide(column.title);
    const ADORecordSetPtr records(connection.OpenRecordset(("SELECT " + field + " FROM [Sheet1$]").c_str()));
    if (!records)
        return false;
    try {
        for (; !records->IsEOF(); records->MoveNext()) {
            std::optional<CMyString> value = ValueOf(*records, field, column.emptyCells);
            if (!value)
                return false;
            column.values.push_back(std::move(*value));
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Reads the columns of Sheet1 in order through one connection, trying the
// binary workbook format first; a failure when the workbook, the sheet or
// any of the columns cannot be read, or a text in them cannot be stored.
std::optional<SheetFailure> ReadSheet1Columns(const char* path, std::span<ColumnRead> columns)
{
    const ADOConnectionPtr connection(CreateADOConnection());
    if (!connection)
        throw std::invalid_argument("no Excel reader");
    if (!connection->Open(kExcel8Connection, path) && !connection->Open(kExcel12XmlConnection, path))
        return SheetFailure();
    try {
        for (ColumnRead& column : columns)
            if (!ReadColumn(*connection, column))
                return SheetFailure();
    } catch (SheetFailure& refused) {
        return std::move(refused);
    }
    return std::nullopt;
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

// The file's text in the program's code page; a UTF-8 text GBK cannot hold
// is refused, once its lines are trimmed (a no-break space around a line is
// no part of it).
StoredAnsi TextFileToAnsi(std::string bytes)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark))
        return ToStoredAnsi(TrimEachLine(codepage::Utf8ToWide(std::string_view(bytes).substr(kByteOrderMark.size()))));
    const bool aboveAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    if (aboveAscii && IsUtf8(bytes))
        return ToStoredAnsi(TrimEachLine(codepage::Utf8ToWide(bytes)));
    return {std::move(bytes), std::nullopt};
}

void ReportRefusal(const std::wstring& text) { ShowMessageBox(nullptr, text, kAppTitle, MB_OK); }

// A workbook's failure: its refusal of a text, or the function's message.
void ReportFailure(const SheetFailure& failure, const wchar_t* text)
{
    if (failure.refusal)
        ReportRefusal(*failure.refusal);
    else
        ShowMessageBox(nullptr, text, kFailureCaption, MB_OK);
}

} // namespace

bool ImportTextLines(const char* path, Lines* out)
{
    if (!path)
        return false;
    // Read only: a file the user may not change is still a list to import.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(AnsiPathToNative(path).c_str(), "rb"), std::fclose);
    if (!file)
        return false;
    std::string bytes;
    char buffer[64 * 1024];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.append(buffer, got);
    // A read that broke off (a folder, a failing disk) is no list.
    if (std::ferror(file.get()))
        return false;

    const StoredAnsi text = TextFileToAnsi(std::move(bytes));
    if (text.refusal) {
        ReportRefusal(*text.refusal);
        return false;
    }
    Lines lines(1);
    for (char c : text.ansi) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back().push_back(c);
    }
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const std::wstring wide = codepage::AnsiToWide(TrimAnsiWhiteSpace(lines[line]));
        if (const std::optional<std::wstring> refusal = ControlCharacterAtRow(
                static_cast<unsigned int>(line + 1), L"", wide, L"请修改文件后重新导入！")) {
            ReportRefusal(*refusal);
            return false;
        }
    }
    *out = MeantLines(std::move(lines));
    return true;
}

bool ImportExcelKeywords(const char* path, Lines* out)
{
    ColumnRead keywords{kKeywordTitle, EmptyCells::Keep, {}};
    if (const std::optional<SheetFailure> failure = ReadSheet1Columns(path, {&keywords, 1})) {
        ReportFailure(*failure, kKeywordsFailure);
        return false;
    }
    *out = MeantLines(std::move(keywords.values));
    return true;
}

bool ImportExcelUrls(const char* path, Lines* out)
{
    ColumnRead urls{kUrlTitle, EmptyCells::Fail, {}};
    if (const std::optional<SheetFailure> failure = ReadSheet1Columns(path, {&urls, 1})) {
        ReportFailure(*failure, kUrlsFailure);
        return false;
    }
    *out = std::move(urls.values);
    return true;
}

void ImportExcelKeywordUrls(const char* path, Lines* urls, Lines* keywords)
{
    ColumnRead columns[] = {{kUrlTitle, EmptyCells::Fail, {}}, {kKeywordTitle, EmptyCells::Fail, {}}};
    if (const std::optional<SheetFailure> failure = ReadSheet1Columns(path, columns)) {
        ReportFailure(*failure, kUrlsFailure);
    } else {
        *urls = std::move(columns[0].values);
        *keywords = std::move(columns[1].values);
    }
}

Lines MeantLines(Lines lines)
{
    for (CMyString& line : lines)
        line = CMyString(std::string(TrimAnsiWhiteSpace(line)));
    std::erase_if(lines, [](const CMyString& line) { return line.empty(); });
    return lines;
}
