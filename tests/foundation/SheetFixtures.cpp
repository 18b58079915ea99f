/*
 * Makes spreadsheet files for tests. .xlsx files are written with libxlsxwriter; .xls files are
 * written by dumping cells to a tab-separated list and running a Perl script on it; zip archives
 * are written with libzip. Each cell's value is a variant, and std::visit picks the matching
 * overload of the per-format writer. DamagedXlsFiles takes a written .xls and patches bytes at
 * offsets it finds by walking the workbook stream's records and reading the compound-document
 * header. It returns a fixed set of cut and patched files plus seeded random corruptions.
 */
#include "SheetFixtures.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

extern char** environ;

namespace {

void Check(bool ok, const std::string& what)
{
    // Every failure in this file is reported through this as std::runtime_error.
    if (!ok)
        throw std::runtime_error(what);
}

void CheckXlsx(lxw_error error, const std::string& what)
{
    Check(error == LXW_NO_ERROR, what + ": " + lxw_strerror(error));
}

// The cells of a sheet in row order, as the constant-memory writer needs them.
std::vector<FixtureCell> InRowOrder(std::vector<FixtureCell> cells)
{
    // Sorts by (row, column) and keeps given order for equal positions: (1,0), (0,2), (0,1) become
    // (0,1), (0,2), (1,0).
    std::stable_sort(cells.begin(), cells.end(), [](const FixtureCell& a, const FixtureCell& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    return cells;
}

// One overload per cell kind. Each returns the library's error code, which the caller checks.
struct XlsxCellWriter {
    lxw_workbook* workbook;
    lxw_worksheet* sheet;
    const FixtureCell& cell;

    lxw_error operator()(const std::string& text) const
    {
        return worksheet_write_string(sheet, cell.row, static_cast<lxw_col_t>(cell.column), text.c_str(), nullptr);
    }
    lxw_error operator()(double number) const
    {
        return worksheet_write_number(sheet, cell.row, static_cast<lxw_col_t>(cell.column), number, nullptr);
    }
    lxw_error operator()(bool flag) const
    {
        return worksheet_write_boolean(sheet, cell.row, static_cast<lxw_col_t>(cell.column), flag, nullptr);
    }
    lxw_error operator()(const FormattedNumber& number) const
    {
        // Each formatted number gets a format of its own, added to the workbook.
        lxw_format* format = workbook_add_format(workbook);
        format_set_num_format(format, number.format.c_str());
        return worksheet_write_number(sheet, cell.row, static_cast<lxw_col_t>(cell.column), number.number, format);
    }
    lxw_error operator()(const RichText& text) const
    {
        // Every other run bold, so the writer keeps them apart.
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        std::vector<lxw_rich_string_tuple> runs;
        for (size_t i = 0; i < text.runs.size(); ++i)
            runs.push_back({i % 2 ? bold : nullptr, const_cast<char*>(text.runs[i].c_str())});
        std::vector<lxw_rich_string_tuple*> list;
        for (lxw_rich_string_tuple& run : runs)
            list.push_back(&run);
        // The list of run pointers must end in a null pointer.
        list.push_back(nullptr);
        return worksheet_write_rich_string(sheet, cell.row, static_cast<lxw_col_t>(cell.column), list.data(), nullptr);
    }
};

struct XlsLine {
    const FixtureCell& cell;

    // Kind, row, column and value are separated by tabs; a formatted number adds its format as a
    // last field.
    std::string Position() const { return std::to_string(cell.row) + "\t" + std::to_string(cell.column) + "\t"; }
    std::string operator()(const std::string& text) const { return "text\t" + Position() + text; }
    static std::string Digits(double number)
    {
        char digits[32];
        // %.17g prints enough digits for the double to read back exactly; 0.1 prints as
        // 0.10000000000000001.
        std::snprintf(digits, sizeof digits, "%.17g", number);
        return digits;
    }
    std::string operator()(double number) const { return "number\t" + Position() + Digits(number); }
    std::string operator()(const FormattedNumber& number) const
    {
        return "formatted\t" + Position() + Digits(number.number) + "\t" + number.format;
    }
    // Booleans and rich text throw, so a workbook holding them can be written only as .xlsx.
    std::string operator()(bool) const { throw std::runtime_error("the .xls writer takes no booleans"); }
    std::string operator()(const RichText&) const { throw std::runtime_error("the .xls writer takes no rich text"); }
};

// Starts arguments[0], found through PATH, with this process's environment, and waits for it.
// Throws if it cannot start, if it ends by a signal, or if it exits nonzero.
void Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // argv must end in a null pointer; the strings stay owned by arguments throughout.
    argv.push_back(nullptr);
    pid_t child = 0;
    Check(posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0, "cannot start " + arguments[0]);
    int status = 0;
    Check(waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
          arguments[0] + " failed");
}

// Compound-document and record layout of the binary format, as WriteXls
// writes it: 512-byte sectors after a 512-byte header, the workbook stream
// in one run from the first sector.
constexpr size_t kSector = 512;
// Record type codes, compared with the two-byte type at the start of each record header.
constexpr uint16_t kSharedStrings = 0x00FC;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kContinue = 0x003C;

uint32_t GetLittleEndian(const std::string& bytes, size_t at, int width)
{
    Check(at + static_cast<size_t>(width) <= bytes.size(), "no such offset in the workbook");
    uint32_t value = 0;
    // Reads width bytes, most significant first. For example, bytes 34 12 with width 2 give
    // 0x1234. Throws if the bytes run past the end.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

void PutLittleEndian(std::string& bytes, size_t at, uint32_t value, int width)
{
    Check(at + static_cast<size_t>(width) <= bytes.size(), "no such offset in the workbook");
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The offset of the header of the first record of `type` in the workbook
// stream.
size_t RecordHeader(const std::string& xls, uint16_t type)
{
    // Each record header is a two-byte type and a two-byte length, so the next header sits 4 plus
    // length bytes on. A stream without the type throws.
    for (size_t at = kSector; at + 4 <= xls.size(); at += 4 + GetLittleEndian(xls, at + 2, 2))
        if (GetLittleEndian(xls, at, 2) == type)
            return at;
    throw std::runtime_error("no such record in the workbook");
}

std::string Patched(std::string bytes, const std::function<void(std::string&)>& patch)
{
    // bytes is a copy, so the source workbook stays intact for the next patch.
    patch(bytes);
    return bytes;
}

} // namespace

std::vector<FixtureCell> TextColumn(unsigned int column, const std::vector<std::string>& texts)
{
    std::vector<FixtureCell> cells;
    // A string's index is its row, and empty strings leave no cell: {"a", "", "b"} in column 2
    // give cells at rows 0 and 2.
    for (unsigned int row = 0; row < texts.size(); ++row)
        if (!texts[row].empty())
            cells.push_back({row, column, texts[row]});
    return cells;
}

FixtureSheet MakeSheet(std::string name, const std::vector<std::vector<FixtureCell>>& columns)
{
    FixtureSheet sheet{std::move(name), {}};
    // Cells keep column order here; row order is made only when writing .xlsx.
    for (const auto& column : columns)
        sheet.cells.insert(sheet.cells.end(), column.begin(), column.end());
    return sheet;
}

void WriteXlsx(const std::string& path, const FixtureWorkbook& workbook, XlsxStrings strings)
{
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes strings inline instead of into a shared string
    // table.
    options.constant_memory = strings == XlsxStrings::Inline ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    Check(book != nullptr, "cannot create " + path);
    for (const FixtureSheet& sheet : workbook) {
        lxw_worksheet* page = workbook_add_worksheet(book, sheet.name.c_str());
        Check(page != nullptr, "cannot add sheet " + sheet.name);
        for (const FixtureCell& cell : InRowOrder(sheet.cells))
            CheckXlsx(std::visit(XlsxCellWriter{book, page, cell}, cell.value), "cannot write a cell");
    }
    // Closing writes the file and frees the workbook.
    CheckXlsx(workbook_close(book), "cannot write " + path);
}

void WriteXls(const std::string& path, const FixtureWorkbook& workbook)
{
    // The cell list is left beside the output after the script runs.
    const std::string cellsPath = path + ".cells.txt";
    {
        std::ofstream cells(cellsPath, std::ios::binary);
        for (const FixtureSheet& sheet : workbook) {
            cells << "sheet\t" << sheet.name << "\n";
            for (const FixtureCell& cell : sheet.cells)
                cells << std::visit(XlsLine{cell}, cell.value) << "\n";
        }
        // The block's end closes and flushes the file before the Perl script reads it.
        Check(cells.good(), "cannot write " + cellsPath);
    }
    Run({"perl", VORN_WRITE_XLS_SCRIPT, path, cellsPath});
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any existing archive at the path.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    Check(archive != nullptr, "cannot create " + path);
    for (const auto& [name, content] : entries) {
        // libzip does not copy the buffer and reads it when the archive is closed, so content must
        // live until zip_close, which it does here.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        Check(source && zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) >= 0,
              "cannot add " + name);
    }
    Check(zip_close(archive) == 0, "cannot write " + path);
}

std::vector<DamagedFile> DamagedXlsFiles(const std::string& xls, int randomCopies)
{
    // Both offsets point past the record header, at the record body. The directory offset converts
    // a sector number from the header into bytes: 512 × (n + 1), so sector 3 starts at 2048.
    const size_t strings = RecordHeader(xls, kSharedStrings) + 4;
    const size_t sheetSize = RecordHeader(xls, kDimensions) + 4;
    const size_t directory = kSector * (GetLittleEndian(xls, 0x30, 4) + 1);
    // The first cut stays inside the 512-byte header, and the second ends 12 bytes into the string
    // table's body. The directory patch puts 0xFFFF into the entry's name-length field at offset
    // 64.
    std::vector<DamagedFile> files = {
        {"cut-in-the-header", xls.substr(0, 300)},
        {"cut-in-the-string-table", xls.substr(0, strings + 12)},
        {"cut-in-half", xls.substr(0, xls.size() / 2)},
        // The first string claims an extension block of 2 GiB, and a
        // continuation record follows: FreeXL skips that far to read on.
        {"string-table-reads-past-its-record", Patched(xls, [&](std::string& bytes) {
             // The body begins with two 4-byte counts, so the first string's length is at +8 and
             // its flag byte at +10. With the extension bit set, the extension size is read at
             // +11.
             bytes[strings + 10] = static_cast<char>(bytes[strings + 10] | 0x04);
             PutLittleEndian(bytes, strings + 11, 0x7FFFFFF0, 4);
             // The record's body start plus its length gives the header of the following record,
             // whose type becomes a continuation.
             const size_t next = strings + GetLittleEndian(bytes, strings - 2, 2);
             PutLittleEndian(bytes, next, kContinue, 2);
         })},
        {"directory-name-longer-than-its-entry",
         Patched(xls, [&](std::string& bytes) { PutLittleEndian(bytes, directory + 64, 0xFFFF, 2); })},
        {"string-table-of-four-billion",
         Patched(xls, [&](std::string& bytes) { PutLittleEndian(bytes, strings, 0xFFFFFFFF, 4); })},
        {"four-billion-rows", Patched(xls, [&](std::string& bytes) {
             // The row bound at +4 is set to the maximum, and the column bound at +10 is set to 0.
             PutLittleEndian(bytes, sheetSize + 4, 0xFFFFFFFF, 4);
             PutLittleEndian(bytes, sheetSize + 10, 0, 2);
         })},
    };
    // A fixed seed makes the random copies the same on every run.
    std::mt19937 random(20240607);
    for (int copy = 0; copy < randomCopies; ++copy) {
        std::string bytes = xls;
        // From 1 to 8 bytes change per copy, always after the first 512 bytes, so the
        // compound-document header is never touched.
        for (unsigned int changes = 1 + random() % 8; changes > 0; --changes)
            bytes[kSector + random() % (bytes.size() - kSector)] = static_cast<char>(random() & 0xFF);
        files.push_back({"random-" + std::to_string(copy), std::move(bytes)});
    }
    return files;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Writes in binary mode and replaces any existing file.
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    Check(file.good(), "cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Check(file.good(), "cannot read " + path);
    // Reads the whole file, including zero bytes.
    return std::string(std::istreambuf_iterator<char>(file), {});
}
