// vorn-xls-reader: reads one column of a binary workbook (.xls) for the
// program, in a process of its own (see BinaryWorkbook.h).
//   vorn-xls-reader PATH               an empty column when PATH opens
//   vorn-xls-reader PATH SHEET TITLE   the column titled TITLE on SHEET
// Texts are UTF-8. Every argument is an operand: a path beginning with '-'
// is a path. The answer goes to descriptor 3 (see ColumnWire.h); a failure
// writes nothing.
#include "CodePage.h"
#include "ColumnWire.h"
#include "FreeXlWorkbook.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool WriteAll(int fd, const std::string& bytes)
{
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fputs("usage: vorn-xls-reader PATH [SHEET TITLE]; answers on descriptor 3\n", stderr);
        return 2;
    }
    const std::unique_ptr<Workbook> workbook = OpenFreeXlWorkbook(argv[1]);
    if (!workbook)
        return 1;
    const std::optional<SheetColumn> column =
        argc == 2 ? SheetColumn{}
                  : workbook->ReadColumn(codepage::Utf8ToWide(argv[2]), codepage::Utf8ToWide(argv[3]));
    if (!column)
        return 1;
    return WriteAll(kReaderAnswerFd, EncodeColumn(*column)) ? 0 : 1;
}
