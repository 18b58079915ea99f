/*
 * Reads chosen columns back from an exported workbook through an ADO connection, one query per
 * column, and fills a UTF-8 table of rows by columns. Column names go into queries in the ANSI
 * code page, and cell text comes back converted from it. The keyword reader takes the first column
 * alone.
 */
#include "ExportedKeywords.h"

#include "ADOConnection.h"
#include "CodePage.h"


std::vector<std::vector<std::string>> ReadExportedColumns(const std::string& path,
                                                          const std::vector<std::string>& columns)
{
    auto gbk = [](const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); };
    ADOConnectionPtr connection(CreateADOConnection());
    if (!connection->Open(kExcel12XmlConnection, path.c_str()))
        return {};
    // The reader answers one column a query.
    std::vector<std::vector<std::string>> read;
    for (size_t at = 0; at < columns.size(); ++at) {
        ADORecordSetPtr rows(connection->OpenRecordset(gbk("SELECT " + columns[at] + " FROM [Sheet1$]").c_str()));
        for (size_t row = 0; rows && !rows->IsEOF(); rows->MoveNext(), ++row) {
            // The first column to reach a row creates it, with one slot per column, so a later,
            // longer column still adds rows.
            if (row == read.size())
                read.emplace_back(columns.size());
            try {
                read[row][at] = codepage::WideToUtf8(codepage::AnsiToWide(rows->GetFieldValue(gbk(columns[at]).c_str())));
            } catch (const CADOError&) {
                // an empty cell: left empty
            }
        }
    }
    return read;
}

std::vector<std::string> ReadExportedKeywords(const std::string& path)
{
    std::vector<std::string> names;
    // Only one column is asked for, so row[0] is the keyword.
    for (std::vector<std::string>& row : ReadExportedColumns(path, {"关键词"}))
        names.push_back(std::move(row[0]));
    return names;
}
