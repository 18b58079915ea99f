#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

// Workbooks for tests, written by real writers: .xlsx by libxlsxwriter,
// .xls by Perl's Spreadsheet::WriteExcel. Texts are UTF-8. Every writer
// throws std::runtime_error when it fails.

// A text written in runs of different formats (bold, italic, plain...).
struct RichText {
    std::vector<std::string> runs;
};

// A number shown through a number format, as a date cell holds its day
// ("yyyy/m/d").
struct FormattedNumber {
    double number;
    std::string format;
};

using FixtureValue = std::variant<std::string, double, bool, RichText, FormattedNumber>;

struct FixtureCell {
    unsigned int row;  // from 0
    unsigned int column;
    FixtureValue value;
};

struct FixtureSheet {
    std::string name;
    std::vector<FixtureCell> cells;
};

using FixtureWorkbook = std::vector<FixtureSheet>;

// Texts down one column from row 0; an empty text leaves its cell empty.
std::vector<FixtureCell> TextColumn(unsigned int column, const std::vector<std::string>& texts);

// A sheet of the cells of all the given columns.
FixtureSheet MakeSheet(std::string name, const std::vector<std::vector<FixtureCell>>& columns);

// Where libxlsxwriter puts the texts: in the shared-string part, or inline
// in the cells (its constant-memory mode).
enum class XlsxStrings { Shared, Inline };

void WriteXlsx(const std::string& path, const FixtureWorkbook& workbook,
               XlsxStrings strings = XlsxStrings::Shared);
// Binary workbooks take texts and numbers (formatted ones too) only.
void WriteXls(const std::string& path, const FixtureWorkbook& workbook);

// A zip of the given (name, content) entries: packages no writer makes.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// A binary workbook damaged in a way that crashed or stalled FreeXL when it
// read in the program's own process.
struct DamagedFile {
    std::string name;
    std::string bytes;
};

// Damaged copies of `xls`, a binary workbook written by WriteXls whose first
// text cell holds at least two characters: cut short, a string table that
// reads past its record, a directory name longer than its entry, a string
// table of four billion strings, a sheet of four billion rows, and
// `randomCopies` copies with a few random bytes changed (the same ones
// every run).
std::vector<DamagedFile> DamagedXlsFiles(const std::string& xls, int randomCopies);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
