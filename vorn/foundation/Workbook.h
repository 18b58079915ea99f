#pragma once

#include "SheetCells.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A workbook file opened for reading. Paths here are the file system's
// (UTF-8); files are only ever opened for reading.
class Workbook {
public:
    virtual ~Workbook() = default;

    // The records of the first column titled `title` on the sheet named
    // `sheet` (see SheetCells::Column and SameSheetName); nullopt when the
    // workbook has no such sheet or column, or the sheet cannot be read.
    virtual std::optional<SheetColumn> ReadColumn(std::wstring_view sheet,
                                                             std::wstring_view title) = 0;
};

enum class WorkbookFormat {
    Unknown,
    Binary,   // .xls: BIFF records in a compound document
    OpenXml,  // .xlsx: XML parts in a zip package
};

// The format the file's first bytes announce, whatever its name says;
// Unknown also when the file cannot be read.
WorkbookFormat DetectWorkbookFormat(const std::string& path);

// Null when the file is not a readable workbook of that format. Binary
// workbooks are read by a helper process (see BinaryWorkbook.h), so a
// damaged file cannot take the program down.
std::unique_ptr<Workbook> OpenBinaryWorkbook(const std::string& path);
std::unique_ptr<Workbook> OpenOpenXmlWorkbook(const std::string& path);
