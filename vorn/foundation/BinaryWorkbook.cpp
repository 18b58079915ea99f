/*
 * Reads binary workbooks by running a separate helper program for each request, under limits on
 * memory, processor time, wall clock and answer size, and decoding its answer into a SheetColumn.
 * Opening asks the helper with the path alone; each ReadColumn asks again with path, sheet and
 * title in UTF-8.
 */
#include "BinaryWorkbook.h"

#include "ChildProcess.h"
#include "CodePage.h"
#include "ColumnWire.h"
#include "ProgramFolder.h"

namespace {

// The descriptor the child process receives must be the one the reader writes its answer to.
static_assert(platform::ChildProcess::kPassedFd == kReaderAnswerFd);

std::optional<SheetColumn> Ask(const BinaryReaderHelper& helper, std::vector<std::string> operands)
{
    // The program's path also goes first among the operands, as the child's own name.
    operands.insert(operands.begin(), helper.program);
    const std::optional<std::string> answer = RunHelper(helper.program, operands, helper.limits);
    return answer ? DecodeColumn(*answer) : std::nullopt;
}

class HelperBinaryWorkbook final : public Workbook {
public:
    HelperBinaryWorkbook(std::string path, BinaryReaderHelper helper)
        : path_(std::move(path)), helper_(std::move(helper))
    {
    }

    std::optional<SheetColumn> ReadColumn(std::wstring_view sheet, std::wstring_view title) override
    {
        return Ask(helper_, {path_, codepage::WideToUtf8(sheet), codepage::WideToUtf8(title)});
    }

private:
    std::string path_;
    BinaryReaderHelper helper_;
};

} // namespace

BinaryReaderHelper DefaultBinaryReaderHelper()
{
    using namespace std::chrono_literals;
    // Limits of 1 GiB of address space and a 128 MiB answer.
    return {platform::ProgramFolder() + "/vorn-xls-reader",
            {.addressSpaceBytes = size_t{1} << 30,
             .processorTime = 10s,
             .wallClock = 15s,
             .answerBytes = size_t{128} << 20}};
}

std::unique_ptr<Workbook> OpenBinaryWorkbook(const std::string& path, const BinaryReaderHelper& helper)
{
    // Asked once at opening too, so that a damaged file fails to open as
    // with any other reader.
    const std::optional<SheetColumn> opened = Ask(helper, {path});
    // A path-only request must answer with a column of no records; a failed answer or any records
    // mean the file does not open.
    if (!opened || !opened->records.empty())
        return nullptr;
    return std::make_unique<HelperBinaryWorkbook>(path, helper);
}

std::unique_ptr<Workbook> OpenBinaryWorkbook(const std::string& path)
{
    return OpenBinaryWorkbook(path, DefaultBinaryReaderHelper());
}
