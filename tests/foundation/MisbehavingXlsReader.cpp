// Stands in for vorn-xls-reader in the tests of how the program runs it:
// the path operand names what to do, the probe of a file (one operand)
// that merely opens gets an empty column.
//   hang     never answers
//   spin     burns CPU without end
//   eat      takes memory, up to 1 GiB, then answers
//   flood    writes without end
//   half     writes half an answer, then crashes
//   echo     answers its operands as text cells
//   fds      answers the numbers of its open descriptors
#include "CodePage.h"
#include "ColumnWire.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Answer(const std::vector<CellValue>& cells)
{
    const std::string bytes = EncodeColumn({1, cells});
    if (write(kReaderAnswerFd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::exit(1);
}

std::vector<CellValue> OpenDescriptors()
{
    std::vector<CellValue> numbers;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        std::exit(1);
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(folder))
            numbers.emplace_back(static_cast<double>(std::atoi(entry->d_name)));
    closedir(folder);
    return numbers;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hang")
        pause();
    if (mode == "spin") {
        volatile unsigned long turns = 0;
        for (;;)
            turns = turns + 1;
    }
    if (mode == "eat") {
        constexpr size_t kChunk = size_t{16} << 20;
        for (size_t eaten = 0; eaten < (size_t{1} << 30); eaten += kChunk) {
            void* chunk = std::malloc(kChunk);
            if (!chunk)
                return 1;
            std::memset(chunk, 1, kChunk);
        }
    }
    if (mode == "flood") {
        const std::string endless(65536, 'T');
        while (write(kReaderAnswerFd, endless.data(), endless.size()) > 0) {
        }
        return 1;
    }
    if (argc == 2 && mode != "half") {
        Answer({});
        return 0;
    }
    if (mode == "half") {
        const std::string bytes = EncodeColumn({1, {std::wstring(L"one"), std::wstring(L"two")}});
        if (write(kReaderAnswerFd, bytes.data(), bytes.size() / 2) < 0)
            return 1;
        std::abort();
    }
    if (mode == "fds") {
        Answer(OpenDescriptors());
        return 0;
    }
    std::vector<CellValue> operands;
    for (int i = 1; i < argc; ++i)
        operands.emplace_back(codepage::Utf8ToWide(argv[i]));
    Answer(operands);
    return 0;
}
