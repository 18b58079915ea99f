/*
 * Turns a SheetColumn into the length-prefixed wire form and back. EncodeColumn writes the title
 * row and the cell count, then lets CellEncoder visit each cell's variant. DecodeColumn reads the
 * same fields through WireReader, which consumes its bytes from the front, and hands each kind and
 * value to DecodeCell. A short read, an unknown kind, a bad value or a leftover byte makes the
 * whole column nullopt.
 */
#include "ColumnWire.h"

#include "CodePage.h"

#include <charconv>
#include <cstdint>

namespace {

// Low byte first: 300 becomes 0x2C 0x01 0x00 0x00.
void PutLength(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

struct CellEncoder {
    std::string& out;

    void Put(char kind, std::string_view bytes) const
    {
        out.push_back(kind);
        PutLength(out, static_cast<uint32_t>(bytes.size()));
        out.append(bytes);
    }
    void operator()(std::monostate) const { Put('E', {}); }
    void operator()(const std::wstring& text) const { Put('T', codepage::WideToUtf8(text)); }
    // to_chars without a format gives the shortest text that reads back to the same double, so 0.1
    // travels as "0.1".
    void operator()(double number) const
    {
        char digits[32];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
        Put('N', std::string_view(digits, static_cast<size_t>(end - digits)));
    }
    void operator()(bool flag) const { Put('B', flag ? "1" : "0"); }
    void operator()(const DateCell& date) const
    {
        // Row 12 with text x travels as "12 x".
        Put('D', std::to_string(date.row) + " " + codepage::WideToUtf8(date.text));
    }
    void operator()(UncomputedFormula) const { Put('F', {}); }
};

// Reads the wire front to back; every read fails once the bytes run out.
class WireReader {
public:
    explicit WireReader(std::string_view bytes) : rest_(bytes) {}

    std::optional<uint32_t> Length()
    {
        if (rest_.size() < 4)
            return std::nullopt;
        uint32_t value = 0;
        // Rebuilds the value from the highest byte down, the mirror of PutLength.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(rest_[static_cast<size_t>(i)]);
        rest_.remove_prefix(4);
        return value;
    }

    std::optional<std::string_view> Bytes(size_t count)
    {
        if (rest_.size() < count)
            return std::nullopt;
        // The view points into the caller's buffer and lives only as long as that buffer.
        const std::string_view bytes = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return bytes;
    }

    bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

std::optional<CellValue> DecodeCell(char kind, std::string_view bytes)
{
    switch (kind) {
    case 'E':
        // Empty and formula cells must carry no bytes; any payload makes the wire invalid.
        return bytes.empty() ? std::optional<CellValue>(CellValue{}) : std::nullopt;
    case 'F':
        return bytes.empty() ? std::optional<CellValue>(UncomputedFormula{}) : std::nullopt;
    case 'T':
        return CellValue(codepage::Utf8ToWide(bytes));
    case 'N': {
        double number = 0;
        const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), number);
        // The whole text must be the number: "1.5x" stops before the x and is refused.
        if (bytes.empty() || error != std::errc() || end != bytes.data() + bytes.size())
            return std::nullopt;
        return CellValue(number);
    }
    case 'B':
        if (bytes == "0" || bytes == "1")
            return CellValue(bytes == "1");
        return std::nullopt;
    case 'D': {
        unsigned int row = 0;
        const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), row);
        // The row's digits must be followed by a blank, and the text after the blank may be empty,
        // so "7 " is row 7 with empty text.
        if (error != std::errc() || end == bytes.data() + bytes.size() || *end != ' ')
            return std::nullopt;
        return CellValue(DateCell{codepage::Utf8ToWide(bytes.substr(size_t(end - bytes.data()) + 1)), row});
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::string EncodeColumn(const SheetColumn& column)
{
    std::string out;
    PutLength(out, column.titleRow);
    PutLength(out, static_cast<uint32_t>(column.records.size()));
    for (const CellValue& cell : column.records)
        std::visit(CellEncoder{out}, cell);
    return out;
}

std::optional<SheetColumn> DecodeColumn(std::string_view bytes)
{
    WireReader wire(bytes);
    const std::optional<uint32_t> titleRow = wire.Length();
    const std::optional<uint32_t> count = titleRow ? wire.Length() : std::nullopt;
    // Title rows run from 1 to 65,536 and counts up to 65,535. Checking the count before reserve
    // keeps the reservation within that bound, whatever the header says.
    if (!count || *titleRow == 0 || *titleRow > kMaxWireCells + 1 || *count > kMaxWireCells)
        return std::nullopt;
    std::vector<CellValue> cells;
    cells.reserve(*count);
    for (uint32_t i = 0; i < *count; ++i) {
        const std::optional<std::string_view> kind = wire.Bytes(1);
        // Each read runs only when the one before it succeeded, so the first short read ends the
        // column.
        const std::optional<uint32_t> length = kind ? wire.Length() : std::nullopt;
        const std::optional<std::string_view> value = length ? wire.Bytes(*length) : std::nullopt;
        std::optional<CellValue> cell = value ? DecodeCell(kind->front(), *value) : std::nullopt;
        if (!cell)
            return std::nullopt;
        cells.push_back(std::move(*cell));
    }
    // Bytes left after the last cell make the whole column invalid.
    if (!wire.AtEnd())
        return std::nullopt;
    return SheetColumn{*titleRow, std::move(cells)};
}
