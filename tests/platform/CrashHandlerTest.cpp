// A fatal signal writes a text report and the process dies of that signal.
#include "ChildProcess.h"
#include "CrashHandler.h"
#include "ProcessHardening.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

struct Report {
    std::string path;
    std::string text;
};

// The one report in `folder` named <prefix name>.<seconds>.dmp.
Report FindReport(const TempFolder& folder)
{
    Report found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename();
        // The name must start with "prog." and end with ".dmp". Those take 5 + 4 = 9 characters,
        // so a length above 9 leaves at least one character between them.
        if (name.rfind("prog.", 0) == 0 && name.size() > 9 && name.compare(name.size() - 4, 4, ".dmp") == 0) {
            // Each test gets a fresh fixture folder, so a second match means the handler wrote
            // more than one report.
            EXPECT_TRUE(found.path.empty()) << "more than one report";
            found.path = entry.path();
        }
    }
    // With no report found, the path stays empty and so does the text read from it.
    std::ifstream in(found.path);
    std::stringstream text;
    text << in.rdbuf();
    found.text = text.str();
    return found;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    // Keeps only the permission bits, e.g. 0600 for owner read and write.
    return st.st_mode & 0777;
}

// A page that may not be touched: writing to it is a real fault.
volatile int* ForbiddenPage()
{
    // Mapped once per process with no access at all, so any write to it raises SIGSEGV at this
    // page.
    static void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return static_cast<volatile int*>(page);
}

void FaultyWrite() { *ForbiddenPage() = 1; }

// Death tests fork without re-running the program ("fast"), so the child
// writes into this fixture's folder.
class CrashHandler : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    // The handler names its reports after this prefix, giving prog.<seconds>.dmp inside the
    // fixture folder.
    std::string Prefix() const { return folder / "prog"; }

    TempFolder folder;
};

TEST_F(CrashHandler, SegfaultWritesAPrivateReportAndDiesOfTheSignal)
{
    // The handler is installed only inside the death-test child, so the parent's own signal
    // handling stays as it was.
    EXPECT_EXIT(
        {
            platform::InstallCrashHandler(Prefix(), true);
            FaultyWrite();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    Report report = FindReport(folder);
    ASSERT_FALSE(report.path.empty());
    // 0600 means only the owner can read or write the report.
    EXPECT_EQ(ModeOf(report.path), 0600u);
    // The report gives the signal both as its number, 11 on Linux, and by name.
    EXPECT_NE(report.text.find("signal: 11 SIGSEGV\n"), std::string::npos) << report.text;
    std::ostringstream address;
    address << "address: " << static_cast<const void*>(const_cast<int*>(ForbiddenPage())) << "\n";
    EXPECT_NE(report.text.find(address.str()), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("backtrace:\n"), std::string::npos) << report.text;
}

TEST_F(CrashHandler, ReportIsWrittenByAProgramThatKeepsNoCore)
{
    EXPECT_EXIT(
        {
            platform::KeepSecretsOutOfDumps();
            platform::InstallCrashHandler(Prefix(), true);
            FaultyWrite();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(FindReport(folder).text.find("signal: 11 SIGSEGV\n"), std::string::npos);
}

TEST_F(CrashHandler, UncaughtExceptionOnAThreadIsReportedWithItsText)
{
    EXPECT_EXIT(
        {
            platform::InstallCrashHandler(Prefix(), true);
            std::thread([] { throw std::runtime_error("tunnel table corrupt"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    Report report = FindReport(folder);
    EXPECT_NE(report.text.find("signal: 6 SIGABRT\n"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("uncaught exception: tunnel table corrupt\n"), std::string::npos) << report.text;
}

TEST_F(CrashHandler, StackOverflowOnAPreparedThreadIsReported)
{
    EXPECT_EXIT(
        {
            platform::InstallCrashHandler(Prefix(), true);
            std::thread([] {
                // A signal raised by stack overflow finds the thread's own stack used up, so the
                // very thread that will overflow is prepared before it recurses.
                platform::PrepareThreadForCrashReports();
                struct Recurse {
                    static int Down(int depth, const volatile int& limit)
                    {
                        // The 4 KiB volatile frame is written, then read after the call returns.
                        // This keeps each call's frame from being dropped and stops the recursion
                        // from becoming a loop.
                        volatile char frame[4096];
                        frame[0] = static_cast<char>(depth);
                        return depth < limit ? Down(depth + 1, limit) + frame[0] : 0;
                    }
                };
                // A volatile limit of 2^30 is unknown at compile time, and at 4 KiB per frame the
                // stack runs out long before the limit is reached.
                volatile int limit = 1 << 30;
                Recurse::Down(0, limit);
            }).join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(FindReport(folder).text.find("SIGSEGV"), std::string::npos);
}

TEST_F(CrashHandler, ChildrenDieWithTheCrashedProgram)
{
    const std::string pidFile = folder / "child.pid";
    EXPECT_EXIT(
        {
            platform::InstallCrashHandler(Prefix(), true);
            static platform::ChildProcess child;
            child.Spawn("/bin/sleep", {"sleep", "30"}, {});
            std::ofstream(pidFile) << child.Pid();
            FaultyWrite();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    pid_t sleeper = 0;
    std::ifstream(pidFile) >> sleeper;
    ASSERT_GT(sleeper, 0);
    bool ended = false;
    // Checks up to 500 times, 10 ms apart (about 5 s), for the sleeper to vanish or become a
    // zombie.
    for (int i = 0; i < 500 && !ended; ++i) {
        std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
        std::string line;
        std::getline(stat, line);
        ended = line.empty() || line.find(") Z") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended);
}

TEST_F(CrashHandler, UnwritableReportIsSaidOnStderr)
{
    EXPECT_EXIT(
        {
            platform::InstallCrashHandler("/nonexistent/folder/prog", true);
            FaultyWrite();
        },
        ::testing::KilledBySignal(SIGSEGV), "Failed to create the crash report '/nonexistent/folder/prog\\.[0-9]+\\.dmp' \\(error 2\\)");
}

} // namespace
