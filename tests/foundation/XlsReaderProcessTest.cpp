// How the program runs its .xls reader process: the wire of its answer,
// what the process is given, and the limits that end one misbehaving.
#include "BinaryWorkbook.h"
#include "ColumnWire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace {

using namespace std::chrono_literals;

// ---- the wire

TEST(ColumnWire, CarriesEveryKindOfValueWhole)
{
    const SheetColumn column = {
        3,
        {std::wstring(L"关键词"), std::wstring(L"line one\nline two\r\n"), std::wstring(std::wstring(L"a\0b", 3)),
         std::wstring(), CellValue{}, 0.1, -2.5e300, 12345678901.0, true, false, DateCell{L"2025-12-15", 9},
         UncomputedFormula{}}};
    EXPECT_EQ(DecodeColumn(EncodeColumn(column)), column);
    EXPECT_EQ(DecodeColumn(EncodeColumn({})), SheetColumn{});
}

TEST(ColumnWire, RefusesAnythingButOneWholeColumn)
{
    const std::string whole = EncodeColumn({1, {std::wstring(L"one"), 2.0}});
    const std::string titleRow = whole.substr(0, 4);
    const std::string count = whole.substr(0, 8);
    const std::string oneCell = titleRow + std::string("\x01\0\0\0", 4);
    const struct {
        const char* name;
        std::string bytes;
    } broken[] = {
        {"empty", ""},
        {"title row cut short", whole.substr(0, 3)},
        {"count cut short", whole.substr(0, 7)},
        {"cells cut short", whole.substr(0, whole.size() - 1)},
        {"bytes after the column", whole + "x"},
        {"title in row 0", std::string(4, '\0') + whole.substr(4)},
        {"title below the sheet's last row", std::string("\x01\x00\x01\x00", 4) + whole.substr(4)},
        {"more cells than a sheet holds", titleRow + std::string("\xFF\xFF\x00\x00", 4)},
        {"a length beyond the end", count + "T" + std::string("\xFF\xFF\xFF\x7F", 4) + "abc"},
        {"an unknown kind", oneCell + std::string("X\0\0\0\0", 5)},
        {"an empty cell with a value", oneCell + std::string("E\x01\0\0\0" "x", 6)},
        {"a formula with a value", oneCell + std::string("F\x01\0\0\0" "7", 6)},
        {"a number that is no number", oneCell + std::string("N\x02\0\0\0" "1x", 7)},
        {"a number without digits", oneCell + std::string("N\0\0\0\0", 5)},
        {"a boolean that is neither", oneCell + std::string("B\x01\0\0\0" "2", 6)},
    };
    for (const auto& [name, bytes] : broken)
        EXPECT_FALSE(DecodeColumn(bytes)) << name;
}

// ---- the process, with a stand-in that misbehaves on demand

class ReaderProcess : public ::testing::Test {
protected:
    std::unique_ptr<Workbook> Open(const std::string& mode) { return OpenBinaryWorkbook(mode, helper_); }

    // Every run is reaped: no child of ours is left, running or not.
    static void ExpectNoChildLeft()
    {
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }

    BinaryReaderHelper helper_{VORN_MISBEHAVING_READER,
                               {.addressSpaceBytes = size_t{128} << 20,
                                .processorTime = 1s,
                                .wallClock = 20s,
                                .answerBytes = size_t{1} << 20}};
};

TEST_F(ReaderProcess, GetsItsOperandsVerbatimAsAnArgumentVector)
{
    // No shell, no options: quotes, blanks, a leading '-' arrive as written.
    const std::string path = "-echo; rm -rf 'x' $(true).xls";
    const std::unique_ptr<Workbook> workbook = Open(path);
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->ReadColumn(L"Sheet 1", L"关键词\n2"),
              (SheetColumn{1,
                           {std::wstring(L"-echo; rm -rf 'x' $(true).xls"), std::wstring(L"Sheet 1"),
                            std::wstring(L"关键词\n2")}}));
    ExpectNoChildLeft();
}

TEST_F(ReaderProcess, InheritsNoDescriptorButItsPipe)
{
    const int leaked = open("/dev/null", O_RDONLY);  // inheritable on purpose
    ASSERT_GE(leaked, 0);
    const std::unique_ptr<Workbook> workbook = Open("fds");
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->ReadColumn(L"Sheet1", L"t"), (SheetColumn{1, {0.0, 1.0, 2.0, 3.0}}));
    close(leaked);
}

TEST_F(ReaderProcess, OneThatHangsIsKilledAtTheDeadline)
{
    helper_.limits.wallClock = 300ms;
    EXPECT_FALSE(Open("hang"));
    ExpectNoChildLeft();
}

TEST_F(ReaderProcess, OneThatSpinsIsEndedByItsProcessorTime)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Open("spin"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);  // not the 20 s deadline
    ExpectNoChildLeft();
}

TEST_F(ReaderProcess, OneThatEatsMemoryIsStoppedAtItsLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for an address-space limit";
#endif
    EXPECT_FALSE(Open("eat"));
    ExpectNoChildLeft();
}

TEST_F(ReaderProcess, OneThatWritesWithoutEndIsCutOff)
{
    EXPECT_FALSE(Open("flood"));
    ExpectNoChildLeft();
}

TEST_F(ReaderProcess, HalfAnAnswerIsNone)
{
    EXPECT_FALSE(Open("half"));
    ExpectNoChildLeft();
}

TEST_F(ReaderProcess, AMissingReaderOpensNothing)
{
    helper_.program = "/nonexistent/vorn-xls-reader";
    EXPECT_FALSE(Open("echo"));
}

} // namespace
