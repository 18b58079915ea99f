/*
 * Keeps a worksheet's non-empty cells in a map of rows, each a map of columns. It turns a cell
 * value into the text the imports take, and reads one titled column. Column looks for the title in
 * the lowest row holding a value, then collects each row below it down to the highest row through
 * Find, so gaps come back as empty values.
 */
#include "SheetCells.h"

#include <algorithm>
#include <charconv>

namespace {

// "%.15g" without the C library's locale: a program whose locale writes
// decimal commas must still give "0.5".
std::wstring NumberText(double number)
{
    char digits[32];
    // Uses general format with 15 significant digits, like "%.15g": 0.5 gives "0.5" and 1e20 gives
    // "1e+20".
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number,
                                   std::chars_format::general, 15)
                         .ptr;
    return std::wstring(digits, end);
}

struct TextOf {
    std::optional<std::wstring> operator()(std::monostate) const { return std::nullopt; }
    std::optional<std::wstring> operator()(const std::wstring& text) const { return text; }
    std::optional<std::wstring> operator()(double number) const { return NumberText(number); }
    std::optional<std::wstring> operator()(bool flag) const
    {
        return std::wstring(flag ? L"TRUE" : L"FALSE");
    }
    std::optional<std::wstring> operator()(const DateCell& date) const { return date.text; }
    std::optional<std::wstring> operator()(UncomputedFormula) const { return std::nullopt; }
};

} // namespace

std::optional<std::wstring> CellText(const CellValue& value) { return std::visit(TextOf{}, value); }

bool SameSheetName(std::wstring_view a, std::wstring_view b)
{
    // Only ASCII a-z are folded; other letters must match exactly.
    const auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    // The four-iterator form returns false when the lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](wchar_t x, wchar_t y) { return fold(x) == fold(y); });
}

void SheetCells::Put(unsigned int row, unsigned int column, CellValue value)
{
    // An empty value is not stored, so it never makes a row count as holding a value; a value
    // already in the cell stays.
    if (std::holds_alternative<std::monostate>(value))
        return;
    rows_[row][column] = std::move(value);
}

const CellValue* SheetCells::Find(unsigned int row, unsigned int column) const
{
    const auto cells = rows_.find(row);
    if (cells == rows_.end())
        return nullptr;
    const auto cell = cells->second.find(column);
    return cell == cells->second.end() ? nullptr : &cell->second;
}

std::optional<SheetColumn> SheetCells::Column(std::wstring_view title) const
{
    if (rows_.empty())
        return std::nullopt;
    // The map is ordered by row, so its first entry is the lowest row holding a value, which gives
    // the titles.
    const auto& [titleRow, titles] = *rows_.begin();
    for (const auto& [column, titleValue] : titles) {
        if (CellText(titleValue) != title)
            continue;
        // With titles in row 2 and the last value in row 5, there are 3 records, from rows 3 to 5.
        // A sheet with only a title row gives 0.
        const unsigned int records = rows_.rbegin()->first - titleRow;
        std::vector<CellValue> values;
        values.reserve(records);
        for (unsigned int offset = 1; offset <= records; ++offset) {
            const CellValue* cell = Find(titleRow + offset, column);
            values.push_back(cell ? *cell : CellValue{});
        }
        // Rows here are zero-based, and +1 gives the workbook's 1-based number: title row 2 is
        // reported as 3.
        return SheetColumn{titleRow + 1, std::move(values)};
    }
    return std::nullopt;
}
