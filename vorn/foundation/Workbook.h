#pragma once

#include "SheetCells.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A workbook file opened for reading. Paths here are the file system's
// (UTF-8); files are only ever opened for reading.
class Workbook {
public:
    virtual ~Workbook() = default;

    // The cells of the sheet of this name (see SameSheetName); nullopt when
    // the workbook has no such sheet or the sheet cannot be read.
    virtual std::optional<SheetCells> ReadSheet(std::wstring_view name) = 0;
};

// Sheet names are told apart without regard to the case of ASCII letters, as
// the spreadsheet programs do: an exported "sheet1" is read as [Sheet1$].
inline bool SameSheetName(std::wstring_view a, std::wstring_view b)
{
    auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

enum class WorkbookFormat {
    Unknown,
    Binary,   // .xls: BIFF records in a compound document
    OpenXml,  // .xlsx: XML parts in a zip package
};

// The format the file's first bytes announce, whatever its name says;
// Unknown also when the file cannot be read.
WorkbookFormat DetectWorkbookFormat(const std::string& path);

// Null when the file is not a readable workbook of that format.
std::unique_ptr<Workbook> OpenBinaryWorkbook(const std::string& path);
std::unique_ptr<Workbook> OpenOpenXmlWorkbook(const std::string& path);
