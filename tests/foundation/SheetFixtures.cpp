#include "SheetFixtures.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

extern char** environ;

namespace {

void Check(bool ok, const std::string& what)
{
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
    std::stable_sort(cells.begin(), cells.end(), [](const FixtureCell& a, const FixtureCell& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    return cells;
}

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
        list.push_back(nullptr);
        return worksheet_write_rich_string(sheet, cell.row, static_cast<lxw_col_t>(cell.column), list.data(), nullptr);
    }
};

struct XlsLine {
    const FixtureCell& cell;

    std::string Position() const { return std::to_string(cell.row) + "\t" + std::to_string(cell.column) + "\t"; }
    std::string operator()(const std::string& text) const { return "text\t" + Position() + text; }
    std::string operator()(double number) const
    {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", number);
        return "number\t" + Position() + digits;
    }
    std::string operator()(bool) const { throw std::runtime_error("the .xls writer takes no booleans"); }
    std::string operator()(const RichText&) const { throw std::runtime_error("the .xls writer takes no rich text"); }
};

void Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    Check(posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0, "cannot start " + arguments[0]);
    int status = 0;
    Check(waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
          arguments[0] + " failed");
}

} // namespace

std::vector<FixtureCell> TextColumn(unsigned int column, const std::vector<std::string>& texts)
{
    std::vector<FixtureCell> cells;
    for (unsigned int row = 0; row < texts.size(); ++row)
        if (!texts[row].empty())
            cells.push_back({row, column, texts[row]});
    return cells;
}

FixtureSheet MakeSheet(std::string name, const std::vector<std::vector<FixtureCell>>& columns)
{
    FixtureSheet sheet{std::move(name), {}};
    for (const auto& column : columns)
        sheet.cells.insert(sheet.cells.end(), column.begin(), column.end());
    return sheet;
}

void WriteXlsx(const std::string& path, const FixtureWorkbook& workbook, XlsxStrings strings)
{
    lxw_workbook_options options{};
    options.constant_memory = strings == XlsxStrings::Inline ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    Check(book != nullptr, "cannot create " + path);
    for (const FixtureSheet& sheet : workbook) {
        lxw_worksheet* page = workbook_add_worksheet(book, sheet.name.c_str());
        Check(page != nullptr, "cannot add sheet " + sheet.name);
        for (const FixtureCell& cell : InRowOrder(sheet.cells))
            CheckXlsx(std::visit(XlsxCellWriter{book, page, cell}, cell.value), "cannot write a cell");
    }
    CheckXlsx(workbook_close(book), "cannot write " + path);
}

void WriteXls(const std::string& path, const FixtureWorkbook& workbook)
{
    const std::string cellsPath = path + ".cells.txt";
    {
        std::ofstream cells(cellsPath, std::ios::binary);
        for (const FixtureSheet& sheet : workbook) {
            cells << "sheet\t" << sheet.name << "\n";
            for (const FixtureCell& cell : sheet.cells)
                cells << std::visit(XlsLine{cell}, cell.value) << "\n";
        }
        Check(cells.good(), "cannot write " + cellsPath);
    }
    Run({"perl", VORN_WRITE_XLS_SCRIPT, path, cellsPath});
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    Check(archive != nullptr, "cannot create " + path);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        Check(source && zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) >= 0,
              "cannot add " + name);
    }
    Check(zip_close(archive) == 0, "cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    Check(file.good(), "cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Check(file.good(), "cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
