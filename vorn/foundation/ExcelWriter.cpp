#include "ExcelWriter.h"

#include <xlsxwriter.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kSheetName[] = "sheet1";

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside `path` for the workbook to be written under until it is
// complete; the writer creates the file itself, so it gets the user's usual
// permissions.
std::string TemporaryBeside(const std::string& path)
{
    static std::atomic<unsigned> made{0};
    return path + "." + std::to_string(getpid()) + "." + std::to_string(++made) + ".part";
}

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Writes the rows in order: the constant-memory mode keeps one row in memory
// and stores the texts inline in their cells.
lxw_error WriteRows(lxw_worksheet* sheet, const std::vector<std::vector<std::string>>& rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            lxw_error status = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                      rows[r][c].c_str(), nullptr);
            if (status != LXW_NO_ERROR)
                return status;
        }
    return LXW_NO_ERROR;
}

} // namespace

std::string XlsxSavePath(const std::string& path)
{
    const std::string name = FileName(path);
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot != 0 && dot + 1 < name.size();
    return hasExtension ? path : path + ".xlsx";
}

bool WriteTextSheet(const std::string& path, const std::vector<std::vector<std::string>>& rows,
                    std::string* error)
{
    const std::string temporary = TemporaryBeside(path);

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(temporary.c_str(), &options);
    if (!workbook) {
        std::remove(temporary.c_str());
        return Fail(error, "cannot create the workbook");
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, kSheetName);
    lxw_error written = sheet ? WriteRows(sheet, rows) : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Closing writes the file; it must run whatever happened before.
    const lxw_error closed = workbook_close(workbook);
    if (written == LXW_NO_ERROR)
        written = closed;
    if (written != LXW_NO_ERROR) {
        std::remove(temporary.c_str());
        return Fail(error, lxw_strerror(written));
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return Fail(error, reason);
    }
    return true;
}
