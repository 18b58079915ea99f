// The exit's deadline ends a process whose exit hangs, and only that one; a
// forced end says so and reports failure.
#include "CodePage.h"
#include "ExitDeadline.h"
#include "Log.h"
#include "SignIn.h"
#include "TempFolder.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kOrdinaryEnd = 3;

TEST(ExitDeadline, EndsAProcessWhoseExitHangsPastItAndSaysSo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitDeadline deadline;
            deadline.Arm(100ms, [] { std::fputs("exit cut short", stderr); });
            std::this_thread::sleep_for(60s);  // a join that waits on a dead tunnel
            std::_Exit(kOrdinaryEnd);
        },
        ::testing::ExitedWithCode(ExitDeadline::kForcedExitStatus), "exit cut short");
}

// One process ends twice over: first an exit that finishes well within its
// deadline, which the deadline must leave alone even after it has passed,
// then one that hangs, which it must end. Which of the two it ended, if
// any, is in the process's status and its last words.
TEST(ExitDeadline, AnExitThatFinishesInTimeEndsTheOrdinaryWay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr auto kLimit = 300ms;
    EXPECT_EXIT(
        {
            {
                ExitDeadline inTime;
                inTime.Arm(kLimit, [] { std::fputs("in-time exit cut short", stderr); });
                inTime.Disarm();
                std::this_thread::sleep_for(3 * kLimit);
            }
            ExitDeadline hanging;
            hanging.Arm(kLimit, [] { std::fputs("hanging exit ended", stderr); });
            std::this_thread::sleep_for(10s);  // never finishes in time
            std::_Exit(kOrdinaryEnd);
        },
        ::testing::ExitedWithCode(ExitDeadline::kForcedExitStatus), "hanging exit ended");
}

// The program's exit cut short: the log file names the step it was at and
// the writes still under way, and the process reports failure.
TEST(ProgramExitDeadline, AnExitCutShortNamesWhatWasUnderWayInTheLogFile)
{
    // Forked as it stands, so that the log it writes is the one read here;
    // the child runs no thread of the parent's.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder data;
    setenv("VORN_DATA_DIR", data.Path().c_str(), 1);
    InitLog();
    const std::string log = GetLogPath();
    const std::string write = codepage::WideToAnsi(L"删除项目“甲”");
    EXPECT_EXIT(
        {
            const SignInId signIn = ProposeSignIn({"user", "password", "vorn"});
            AdoptSignIn(signIn);
            SignInWork underWay(write);
            underWay.Start();
            CVornApp app;
            app.BeginExit();
            std::this_thread::sleep_for(CVornApp::kExitLimit * 4);  // the sign-in's end hangs
            std::_Exit(kOrdinaryEnd);
        },
        ::testing::ExitedWithCode(ExitDeadline::kForcedExitStatus), "");
    CloseLog();
    unsetenv("VORN_DATA_DIR");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(codepage::WideToUtf8(L"退出程序：未能在 14 秒内正常结束，已强制退出（未完成的步骤：结束本次登录；"
                                                   L"仍在进行的操作 1 项：" +
                                                   codepage::AnsiToWide(write))),
              std::string::npos)
        << text.str();
}

} // namespace

