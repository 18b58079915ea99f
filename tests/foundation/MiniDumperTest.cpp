/*
 * Checks that, once CMiniDumper is installed, a segmentation fault on a worker thread kills the
 * process with SIGSEGV. The data folder must then hold exactly one report, named with the program
 * name and ten digits, readable only by its owner and naming the signal.
 */
#include "MiniDumper.h"

#include "TempFolder.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

struct Faulty {
    // Writes to a page that may not be touched: a real fault.
    void Crash(int, int)
    {
        // The page is mapped with no access at all, so the store below raises SIGSEGV.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    }
};

TEST(CMiniDumper, AFaultOnAWorkerThreadEndsTheProgramWithAReportInTheDataFolder)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this folder
    TempFolder folder;
    setenv("VORN_DATA_DIR", folder.Path().c_str(), 1);
    EXPECT_EXIT(
        {
            CMiniDumper::Install(true);
            static Faulty faulty;
            static CWorkerThread worker;
            worker.Start(&Faulty::Crash, &faulty, 0, 0);
            worker.Join(INFINITE);
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    // Any other file in the folder, or a second report, fails the count check below.
    std::vector<std::filesystem::path> reports;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(std::regex_match(reports[0].filename().string(), std::regex(R"(foundation_tests\.\d{10}\.dmp)")))
        << reports[0];
    struct stat st {};
    stat(reports[0].c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(reports[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("signal: 11 SIGSEGV"), std::string::npos) << text.str();
}

} // namespace
