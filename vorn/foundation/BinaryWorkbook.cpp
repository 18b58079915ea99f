#include "Workbook.h"

#include "CodePage.h"

#include <freexl.h>

namespace {

CellValue ValueOf(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return static_cast<double>(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return codepage::Utf8ToWide(cell.value.text_value ? cell.value.text_value : "");
    default:
        return std::monostate{};
    }
}

// FreeXL reads the whole file when it opens it; one sheet at a time is active.
class BinaryWorkbook final : public Workbook {
public:
    explicit BinaryWorkbook(const void* handle) : handle_(handle) {}
    ~BinaryWorkbook() override { freexl_close(handle_); }
    BinaryWorkbook(const BinaryWorkbook&) = delete;
    BinaryWorkbook& operator=(const BinaryWorkbook&) = delete;

    std::optional<SheetCells> ReadSheet(std::wstring_view name) override
    {
        unsigned int sheets = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
            return std::nullopt;
        for (unsigned int index = 0; index < sheets && index <= 0xFFFF; ++index) {
            const auto sheet = static_cast<unsigned short>(index);
            const char* sheetName = nullptr;
            if (freexl_get_worksheet_name(handle_, sheet, &sheetName) == FREEXL_OK && sheetName &&
                SameSheetName(codepage::Utf8ToWide(sheetName), name))
                return ReadActive(sheet);
        }
        return std::nullopt;
    }

private:
    std::optional<SheetCells> ReadActive(unsigned short sheet)
    {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle_, sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK)
            return std::nullopt;
        SheetCells cells;
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle_, row, column, &cell) != FREEXL_OK)
                    return std::nullopt;
                cells.Put(row, column, ValueOf(cell));
            }
        }
        return cells;
    }

    const void* handle_;
};

} // namespace

std::unique_ptr<Workbook> OpenBinaryWorkbook(const std::string& path)
{
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        // FreeXL asks to be closed even when opening failed.
        freexl_close(handle);
        return nullptr;
    }
    return std::make_unique<BinaryWorkbook>(handle);
}
