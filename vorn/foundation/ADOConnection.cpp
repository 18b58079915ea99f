/*
 * Serves the database-like interfaces over a workbook. Open takes the format from the Provider
 * value of the connection text and keeps the workbook only when the file's content is of that
 * format. OpenRecordset parses the one supported SELECT form and reads the whole column into a
 * CRecordSet, which then steps through the values it holds. Failures in opening and querying
 * become false or null; only field reads on a record set throw CADOError.
 */
#include "ADOConnection.h"

#include "AnsiPath.h"
#include "CodePage.h"
#include "ColumnQuery.h"
#include "Workbook.h"

#include <memory>
#include <new>
#include <vector>

namespace {

// The value of "Provider=" in a text of "key=value;" pairs, where a value
// may be quoted (and then hold ';').
std::string_view ProviderOf(std::string_view connection)
{
    constexpr std::string_view kKey = "Provider=";
    size_t start = 0;
    while (start < connection.size()) {
        size_t end = start;
        bool quoted = false;
        // Each '"' flips quoted, so a ';' inside quotes does not end the pair: in
        // kExcel8Connection the Extended Properties pair stays whole with its inner ';'.
        while (end < connection.size() && (quoted || connection[end] != ';'))
            quoted ^= connection[end++] == '"';
        const std::string_view pair = connection.substr(start, end - start);
        // The key must open the pair exactly, without spaces; the first such pair wins, and its
        // value runs to the pair's end.
        if (pair.starts_with(kKey))
            return pair.substr(kKey.size());
        start = end + 1;
    }
    return {};
}

WorkbookFormat FormatOfProvider(std::string_view provider)
{
    if (provider == "Microsoft.Jet.OLEDB.4.0")
        return WorkbookFormat::Binary;
    if (provider == "Microsoft.ACE.OLEDB.12.0")
        return WorkbookFormat::OpenXml;
    return WorkbookFormat::Unknown;
}

std::unique_ptr<Workbook> OpenWorkbook(const std::string& path, WorkbookFormat format)
{
    // The file's detected format must equal the provider's: an .xlsx file opened with the Jet
    // provider fails here.
    if (format == WorkbookFormat::Unknown || DetectWorkbookFormat(path) != format)
        return nullptr;
    return format == WorkbookFormat::Binary ? OpenBinaryWorkbook(path) : OpenOpenXmlWorkbook(path);
}

// One column's values, walked record by record.
class CRecordSet final : public IADORecordSet {
public:
    CRecordSet(std::wstring field, SheetColumn column) : field_(std::move(field)), column_(std::move(column)) {}

    void Release() override { delete this; }
    // position_ counts records from 0 and equals their count once the walk has passed the last
    // one.
    bool IsEOF() override { return position_ >= column_.records.size(); }

    void MoveNext() override
    {
        if (!IsEOF())
            ++position_;
    }

    std::string GetFieldValue(const char* fieldName) override
    {
        // A null field name is treated as an empty title.
        const std::optional<std::wstring> text =
            CellText(Current(FieldIndex(std::string(fieldName ? fieldName : ""))));
        if (!text)
            throw CADOError("the cell is empty");
        std::optional<std::string> ansi = codepage::WideToAnsiExact(*text);
        if (!ansi)
            throw CADOError("the cell holds a character GBK lacks");
        return std::move(*ansi);
    }

    CellValue GetCollect(const FieldIndex& index) override { return Current(index); }

    unsigned int GetRow() override
    {
        // With titleRow 1 and position_ 0 this gives 2, the row just below the titles.
        return IsEOF() ? 0 : column_.titleRow + 1 + static_cast<unsigned int>(position_);
    }

private:
    bool Names(const FieldIndex& index) const
    {
        // A record set has one field, so position 0 is the only valid number; a title must match
        // field_ exactly once converted to wide text.
        if (const long* position = std::get_if<long>(&index))
            return *position == 0;
        return codepage::AnsiToWide(std::get<std::string>(index)) == field_;
    }

    const CellValue& Current(const FieldIndex& index) const
    {
        if (!Names(index))
            throw CADOError("no such field");
        if (position_ >= column_.records.size())
            throw CADOError("no current record");
        return column_.records[position_];
    }

    std::wstring field_;
    SheetColumn column_;
    size_t position_ = 0;
};

class CADOConnection final : public IADOConnection {
public:
    void Release() override { delete this; }

    bool Open(const char* connection, const char* path) override
    {
        // Closing first means a failed Open leaves nothing open rather than the previous workbook.
        Close();
        if (!connection || !path)
            return false;
        try {
            workbook_ = OpenWorkbook(AnsiPathToNative(path), FormatOfProvider(ProviderOf(connection)));
        } catch (const std::exception&) {
            workbook_.reset();
        }
        return workbook_ != nullptr;
    }

    void Close() override { workbook_.reset(); }

    int Execute(const char*) override { return -1; }

    IADORecordSet* OpenRecordset(const char* sql) override
    {
        if (!workbook_ || !sql)
            return nullptr;
        try {
            const std::optional<ColumnQuery> query = ParseColumnQuery(codepage::AnsiToWide(sql));
            if (!query)
                return nullptr;
            std::optional<SheetColumn> column = workbook_->ReadColumn(query->sheet, query->column);
            if (!column)
                return nullptr;
            // The record set holds the column's values itself, not the workbook.
            return new CRecordSet(query->column, std::move(*column));
        } catch (const std::exception&) {
            return nullptr;
        }
    }

private:
    std::unique_ptr<Workbook> workbook_;
};

} // namespace

// nothrow new yields null when allocation fails, instead of throwing.
IADOConnection* CreateADOConnection() { return new (std::nothrow) CADOConnection; }
