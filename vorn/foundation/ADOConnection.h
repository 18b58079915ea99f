#pragma once

#include "SheetCells.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

// Reading one column of an Excel sheet as if the workbook were a database:
// a connection opens the file, a record set walks the rows of one column.
// Texts handed in and out are narrow, in the program's code page.

// The provider texts of the two workbook formats; one of them, with the
// workbook's path beside it, opens a connection. The first reads the binary
// format (.xls), the second the XML format (.xlsx).
inline constexpr const char kExcel8Connection[] =
    "Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0;HDR=Yes;IMEX=1\";";
inline constexpr const char kExcel12XmlConnection[] =
    "Provider=Microsoft.ACE.OLEDB.12.0;Extended Properties=\"Excel 12.0 Xml;HDR=YES;IMEX=1\";";

// What a record set throws when a field cannot be read.
class CADOError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A field by its position or its title.
using FieldIndex = std::variant<long, std::string>;

class IADORecordSet {
public:
    virtual void Release() = 0;
    // True once the walk has passed the last record.
    virtual bool IsEOF() = 0;
    virtual void MoveNext() = 0;
    // The current record's value of the field, as text. Throws CADOError for
    // a field the record set lacks, past the last record, for an empty cell,
    // which holds no value, and for a text GBK cannot hold.
    virtual std::string GetFieldValue(const char* fieldName) = 0;
    // The current record's raw value of the field; an empty cell gives
    // std::monostate. Throws CADOError as GetFieldValue does, except for
    // an empty cell.
    virtual CellValue GetCollect(const FieldIndex& index) = 0;
    // The current record's row, as the workbook application numbers rows
    // (from 1); 0 past the last record.
    virtual unsigned int GetRow() = 0;

protected:
    ~IADORecordSet() = default;
};

class IADOConnection {
public:
    // Closes the workbook and deletes the connection.
    virtual void Release() = 0;
    // Opens the workbook at `path` (narrow, program code page) with one of
    // the provider texts above; false when the text is not one of them, or
    // the file is not a readable workbook of the provider's format (told by
    // its first bytes, not its name). The file is only read.
    virtual bool Open(const char* connection, const char* path) = 0;
    virtual void Close() = 0;
    // Always -1: the reader is read-only, so no statement affects records.
    virtual int Execute(const char* sql) = 0;
    // A record set of "SELECT <title> FROM [<sheet>$]"; null when nothing is
    // open, for any other statement, for a missing or damaged sheet and for
    // a title that no column of the sheet's first row carries.
    virtual IADORecordSet* OpenRecordset(const char* sql) = 0;

protected:
    ~IADOConnection() = default;
};

// A new connection with nothing open; null when it cannot be made.
IADOConnection* CreateADOConnection();

// Owning pointers that Release what they hold.
struct ADOReleaser {
    template <class T>
    void operator()(T* object) const { object->Release(); }
};
using ADOConnectionPtr = std::unique_ptr<IADOConnection, ADOReleaser>;
using ADORecordSetPtr = std::unique_ptr<IADORecordSet, ADOReleaser>;
