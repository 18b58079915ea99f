#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A cell whose number the workbook shows as a date or a time, as its number
// format says: the value as year-month-day and hh:mm:ss, and the cell's row
// as the workbook application numbers it (from 1). What the cell shows
// depends on formats and settings no reader follows whole, so the imports
// refuse it by its row rather than take another text.
struct DateCell {
    std::wstring text;
    unsigned int row;
    bool operator==(const DateCell&) const = default;
};

// A cell holding a formula whose result the workbook did not store (a tool
// other than the workbook application wrote it): what it shows is known
// only once the formula is computed, so the imports refuse it by its row.
struct UncomputedFormula {
    bool operator==(const UncomputedFormula&) const = default;
};

// One cell's value as a workbook holds it; std::monostate is an empty cell.
using CellValue = std::variant<std::monostate, std::wstring, double, bool, DateCell, UncomputedFormula>;

// The records of one column and the row of its title, as the workbook
// application numbers rows (from 1): record i stands in row titleRow + 1 + i.
struct SheetColumn {
    unsigned int titleRow = 1;
    std::vector<CellValue> records;
    bool operator==(const SheetColumn&) const = default;
};

// A value as text, the way the imports take it: numbers as "%.15g", booleans
// as "TRUE" / "FALSE", dates as their text; nullopt for an empty cell and
// a formula without its result.
std::optional<std::wstring> CellText(const CellValue& value);

// Sheet names compare as the workbook application compares them, with
// letters A-Z in either case alike: "[sheet1$]" names sheet "Sheet1".
bool SameSheetName(std::wstring_view a, std::wstring_view b);

// The cells of one worksheet that hold a value, read as a table: the first
// row holding a value gives the column titles, and every row below it down
// to the last row holding a value is a record, also a row empty in between.
class SheetCells {
public:
    // Zero-based row and column; an empty value leaves the cell empty.
    void Put(unsigned int row, unsigned int column, CellValue value);

    // Every record's value in the first column titled `title`, empty cells
    // included; nullopt when no column has that title.
    std::optional<SheetColumn> Column(std::wstring_view title) const;

private:
    const CellValue* Find(unsigned int row, unsigned int column) const;

    std::map<unsigned int, std::map<unsigned int, CellValue>> rows_;
};
