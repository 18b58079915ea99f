/*
 * Tests for the logging functions. SetUp points VORN_DATA_DIR at a fresh temporary folder, so
 * every test gets its own log, and then calls InitLog; TearDown calls CloseLog. The tests then
 * check the written file for name, mode, line format, cutting, code-page conversion and dropped
 * lines. They also check what happens when something other than a regular file sits at the log
 * path, and when two processes write at once.
 */
#include "Log.h"

#include "TempFolder.h"
#include "ThreadQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// Each line starts with the process name, then the time as hh:mm:ss-dddddd, then the thread id in
// lowercase hex and a tab; the file, line number and text follow.
const char* const kLinePattern = R"(foundation_tests:\[\d\d:\d\d:\d\d-\d{6}\] ThreadID:0x[0-9a-f]+\t )";

class Log : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("VORN_DATA_DIR", folder.Path().c_str(), 1);
        // With umask 022, a file created as 0666 would end up 0644, so the 0640 expected below can
        // only come from the logging code itself.
        umask(022);
        InitLog();
    }
    void TearDown() override { CloseLog(); }

    // Reads the whole file that GetLogPath names; an empty path or a missing file gives an empty
    // string.
    std::string Contents() const
    {
        std::ifstream in(GetLogPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder;
};

TEST_F(Log, FileAndLineFollowTheFixedFormat)
{
    // Only the base name of the source path should appear in the line.
    WriteLog("/src/vorn/shell/MainFrm.cpp", 120, "begin:%s", "loadProjects");

    const std::string path = GetLogPath();
    // The file lies under the data folder's log subfolder and is named down to the minute.
    EXPECT_TRUE(std::regex_match(path, std::regex(folder.Path() + R"(/log/\d{4}-\d\d-\d\d-\d\d-\d\d\.log)"))) << path;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    std::ostringstream thread;
    thread << std::hex << platform::CurrentThreadId();
    const std::string line = Contents();
    // One write gives exactly one line ending in CR LF, with ": " between file and line number.
    EXPECT_TRUE(std::regex_match(line, std::regex(std::string(kLinePattern) + "MainFrm.cpp: 120\tbegin:loadProjects\r\n")))
        << line;
    EXPECT_NE(line.find("ThreadID:0x" + thread.str() + "\t"), std::string::npos) << line;
}

TEST_F(Log, NamesAndTimesAreZeroPadded)
{
    platform::LocalTime t;
    t.year = 2014;
    t.month = 5;
    t.day = 6;
    t.hour = 9;
    t.minute = 7;
    t.second = 5;
    t.millisecond = 123;
    // Each field is zero-padded. Millisecond 123 becomes the six digits 000123 in the time text,
    // while the file name stops at the minute.
    EXPECT_EQ(LogFileName(t), "2014-05-06-09-07.log");
    EXPECT_EQ(LogTimeText(t), "09:07:05-000123");
}

TEST_F(Log, EmptyFormatWritesAnEmptyTextAndNullWritesNothing)
{
    // A null format writes no line at all, not even the prefix.
    WriteLog("a.cpp", 1, nullptr);
    EXPECT_EQ(Contents(), "");
    WriteLog("a.cpp", 2, "%s", "");
    EXPECT_TRUE(std::regex_match(Contents(), std::regex(std::string(kLinePattern) + "a.cpp: 2\t\r\n")));
}

TEST_F(Log, LongTextIsCutTo8191Bytes)
{
    const std::string longText(10000, 'x');
    WriteLog("a.cpp", 3, "%s", longText.c_str());
    const std::string line = Contents();
    // 10000 bytes of text come out as 8191 followed directly by the line end.
    EXPECT_NE(line.find("\t" + std::string(8191, 'x') + "\r\n"), std::string::npos);
}

// The file is UTF-8: lines in the program's code page are converted, and
// wide ones arrive whole, also with what GBK lacks.
TEST_F(Log, TheFileIsUtf8WhateverTheLinesCodePage)
{
    WriteLogLine("a.cpp", 1, "\xb7\xd6\xc0\xe0 \xd6\xd6\xd6\xb2\xd1\xc0"); // 分类 种植牙 in GBK
    WriteLog("a.cpp", 2, "begin:%s", "\xb2\xe2\xca\xd4");                          // 测试
    WriteLogLine("a.cpp", 3, L"网址 https://例子.example/ß😀 未打开");
    const std::string pattern = kLinePattern;
    EXPECT_TRUE(std::regex_match(Contents(), std::regex(pattern + "a.cpp: 1\t分类 种植牙\r\n" + pattern +
                                                        "a.cpp: 2\tbegin:测试\r\n" + pattern +
                                                        "a.cpp: 3\t网址 https://例子.example/ß😀 未打开\r\n")))
        << Contents();
}

TEST_F(Log, LinesOutsideInitAndCloseAndInADeletedFolderAreDropped)
{
    CloseLog();
    WriteLog("a.cpp", 1, "after close");
    // After CloseLog the path is empty, and the write before it went nowhere.
    EXPECT_EQ(GetLogPath(), "");
    InitLog();
    std::filesystem::remove_all(folder / "log");
    // A write after the log folder was removed must not create it again.
    WriteLog("a.cpp", 2, "into a deleted folder");
    EXPECT_FALSE(std::filesystem::exists(folder / "log"));
}

// Another kind of file under the log's name gets no line: a link does not
// carry it elsewhere, a FIFO being read gets nothing and one without a
// reader does not hold the writer.
TEST_F(Log, OnlyARegularFileGetsLines)
{
    TempFolder outside;
    const std::string victim = outside / "victim";
    std::ofstream(victim) << "untouched\n";
    const std::string path = GetLogPath();
    int reader = -1;
    const std::pair<const char*, std::function<void()>> kinds[] = {
        {"symbolic link", [&] { ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0); }},
        {"FIFO without a reader", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"FIFO being read", [&] {
             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
             // The reader is opened non-blocking, so opening it does not wait for a writer and
             // reading it later returns at once.
             reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         }},
    };
    for (const auto& [kind, plant] : kinds) {
        SCOPED_TRACE(kind);
        // Clears whatever the previous kind left at the path before planting the next one.
        std::filesystem::remove(path);
        plant();
        // Run in a child, so that a writer held by the FIFO fails the test
        // instead of hanging it.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteLog("a.cpp", 1, "a line");
            _exit(0);
        }
        int status = -1;
        // Waits at most 100 × 50 ms = 5 s. With WNOHANG, waitpid returns 0 and leaves status at -1
        // while the child is still running.
        for (int waited = 0; waited < 100 && waitpid(child, &status, WNOHANG) == 0; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (status == -1) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the writer waits on the FIFO";
        }
        if (reader >= 0) {
            char byte = 0;
            // A result of 0 (end of file) or -1 (nothing to read yet) means no byte reached the
            // FIFO.
            EXPECT_LE(read(reader, &byte, 1), 0) << "the FIFO was written to";
            close(reader);
            reader = -1;
        }
    }
    std::ifstream in(victim);
    std::stringstream text;
    text << in.rdbuf();
    // The file behind the link must still hold only its own text, so the link was not followed.
    EXPECT_EQ(text.str(), "untouched\n");
}

TEST_F(Log, TwoProcessesWritingAtOnceGiveWholeLines)
{
    const int kLines = 300;
    // Each body is long enough that interleaved writes would show up as mixed a and b runs inside
    // one line.
    const std::string bodies[2] = {std::string(3000, 'a'), std::string(3000, 'b')};
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            for (int n = 0; n < kLines; ++n)
                WriteLog("writer.cpp", n, "%s", bodies[i].c_str());
            _exit(0);
        }
    }
    for (pid_t child : children)
        waitpid(child, nullptr, 0);

    std::istringstream lines(Contents());
    // getline splits at LF, so each line keeps its CR and must be one writer's whole body.
    const std::regex whole(std::string(kLinePattern) + R"(writer\.cpp: \d+\t(a{3000}|b{3000})\r)");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        ASSERT_TRUE(std::regex_match(line, whole)) << "line " << count << " is mixed: " << line.substr(0, 120);
    // 2 × 300 whole lines: none was lost or merged.
    EXPECT_EQ(count, 2 * kLines);
}

} // namespace
