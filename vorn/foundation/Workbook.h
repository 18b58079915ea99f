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

    // The cells of the sheet with exactly this name; nullopt when the
    // workbook has no such sheet or the sheet cannot be read.
    virtual std::optional<SheetCells> ReadSheet(std::wstring_view name) = 0;
};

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
