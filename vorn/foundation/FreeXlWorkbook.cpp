#include "FreeXlWorkbook.h"

#include "CodePage.h"

#include <freexl.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The size of a sheet in the format; a sheet declaring more is damaged,
// and walking what it declares could take minutes.
constexpr unsigned int kMaxRows = 65536;
constexpr unsigned int kMaxColumns = 256;

struct CellUnreadable : std::runtime_error {
    CellUnreadable() : std::runtime_error("FreeXL cannot read a cell") {}
};

// `row` from 0.
CellValue ValueOf(const FreeXL_CellValue& cell, unsigned int row)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return static_cast<double>(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return codepage::Utf8ToWide(cell.value.text_value ? cell.value.text_value : "");
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return DateCell{codepage::Utf8ToWide(cell.value.text_value ? cell.value.text_value : ""), row + 1};
    default:
        return std::monostate{};
    }
}

// The cells of FreeXL's active sheet, within the size the format allows.
class ActiveSheet {
public:
    ActiveSheet(const void* handle, unsigned int rows, unsigned int columns)
        : handle_(handle), rows_(std::min(rows, kMaxRows)), columns_(std::min(columns, kMaxColumns))
    {
    }

    unsigned int Rows() const { return rows_; }
    unsigned int Columns() const { return columns_; }

    CellValue At(unsigned int row, unsigned int column) const
    {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(handle_, row, static_cast<unsigned short>(column), &cell) != FREEXL_OK)
            throw CellUnreadable();
        return ValueOf(cell, row);
    }

    bool HoldsValue(unsigned int row) const
    {
        for (unsigned int column = 0; column < columns_; ++column)
            if (!std::holds_alternative<std::monostate>(At(row, column)))
                return true;
        return false;
    }

private:
    const void* handle_;
    unsigned int rows_;
    unsigned int columns_;
};

// The sheet read as SheetCells::Column reads a table, keeping only the
// wanted column: the first row holding a value gives the titles, and the
// records run down to the last row holding a value in any column.
std::optional<SheetColumn> ColumnOf(const ActiveSheet& sheet, std::wstring_view title)
{
    unsigned int titles = 0;
    while (titles < sheet.Rows() && !sheet.HoldsValue(titles))
        ++titles;
    if (titles == sheet.Rows())
        return std::nullopt;
    unsigned int last = sheet.Rows() - 1;
    while (!sheet.HoldsValue(last))
        --last;
    for (unsigned int column = 0; column < sheet.Columns(); ++column) {
        if (CellText(sheet.At(titles, column)) != title)
            continue;
        std::vector<CellValue> values;
        values.reserve(last - titles);
        for (unsigned int row = titles + 1; row <= last; ++row)
            values.push_back(sheet.At(row, column));
        return SheetColumn{titles + 1, std::move(values)};
    }
    return std::nullopt;
}

class FreeXlWorkbook final : public Workbook {
public:
    explicit FreeXlWorkbook(const void* handle) : handle_(handle) {}
    ~FreeXlWorkbook() override { freexl_close(handle_); }
    FreeXlWorkbook(const FreeXlWorkbook&) = delete;
    FreeXlWorkbook& operator=(const FreeXlWorkbook&) = delete;

    std::optional<SheetColumn> ReadColumn(std::wstring_view sheet, std::wstring_view title) override
    {
        const std::optional<unsigned short> index = FindSheet(sheet);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (!index || freexl_select_active_worksheet(handle_, *index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK)
            return std::nullopt;
        try {
            return ColumnOf(ActiveSheet(handle_, rows, columns), title);
        } catch (const CellUnreadable&) {
            return std::nullopt;
        }
    }

private:
    std::optional<unsigned short> FindSheet(std::wstring_view name) const
    {
        unsigned int sheets = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
            return std::nullopt;
        for (unsigned int index = 0; index < sheets && index <= 0xFFFF; ++index) {
            const auto sheet = static_cast<unsigned short>(index);
            const char* sheetName = nullptr;
            if (freexl_get_worksheet_name(handle_, sheet, &sheetName) == FREEXL_OK && sheetName &&
                SameSheetName(codepage::Utf8ToWide(sheetName), name))
                return sheet;
        }
        return std::nullopt;
    }

    const void* handle_;
};

} // namespace

std::unique_ptr<Workbook> OpenFreeXlWorkbook(const std::string& path)
{
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        // Left unclosed: FreeXL's clean-up after a failed open follows wild
        // pointers, and the reader process ends right after.
        return nullptr;
    }
    return std::make_unique<FreeXlWorkbook>(handle);
}
