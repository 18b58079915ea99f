// The exit's deadline ends a process whose exit hangs, and only that one; a
// forced end says so and reports failure.
#include "CodePage.h"
#include "ExitDeadline.h"
#include "Log.h"
#include "PendingResults.h"
#include "SignIn.h"
#include "TempFolder.h"
#include "TerminationSignals.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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
            deadline.Arm(100ms, [](int) { std::fputs("exit cut short", stderr); });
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
                inTime.Arm(kLimit, [](int) { std::fputs("in-time exit cut short", stderr); });
                inTime.Disarm();
                std::this_thread::sleep_for(3 * kLimit);
            }
            ExitDeadline hanging;
            hanging.Arm(kLimit, [](int) { std::fputs("hanging exit ended", stderr); });
            std::this_thread::sleep_for(10s);  // never finishes in time
            std::_Exit(kOrdinaryEnd);
        },
        ::testing::ExitedWithCode(ExitDeadline::kForcedExitStatus), "hanging exit ended");
}

// A signal number on the pipe of repeated signals forces the exit at once,
// long before its deadline, with the signal's status.
TEST(ExitDeadline, ARepeatedSignalForcesTheExitAtOnceWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int repeats[2];
            if (pipe(repeats) != 0)
                std::_Exit(kOrdinaryEnd);
            ExitDeadline deadline;
            deadline.Arm(
                10min, [](int signal) { std::fprintf(stderr, "forced by %d", signal); }, repeats[0]);
            const unsigned char sig = SIGINT;
            (void)!write(repeats[1], &sig, 1);
            std::this_thread::sleep_for(60s);  // a join that waits on a dead tunnel
            std::_Exit(kOrdinaryEnd);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "forced by " + std::to_string(SIGINT));
}

std::string ReadLog(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's exit cut short, by its deadline or by the signal that began
// it coming again (a second Ctrl-C): the log file says which, and names the
// step it was at, the writes still under way and the keyword results not
// stored; the process reports failure, or ends as the signal would.
TEST(ProgramExitDeadline, AnExitCutShortNamesWhatWasUnderWayInTheLogFile)
{
    // Forked as it stands, so that the log it writes is the one read here;
    // the child runs no thread of the parent's.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::wstring underWay = L"已强制退出（未完成的步骤：结束本次登录；仍在进行的操作 1 项：删除项目“甲”"
                                  L"；关键词结果 2 个未保存（分类“种植牙”））";
    const struct {
        int signal;  // 0: none, the exit hangs past its deadline
        int status;
        std::wstring line;
    } cases[] = {
        {0, ExitDeadline::kForcedExitStatus, L"退出程序：未能在 14 秒内正常结束，" + underWay},
        {SIGINT, 128 + SIGINT, L"退出程序：结束过程中再次收到终止信号 SIGINT，" + underWay},
        {SIGTERM, 128 + SIGTERM, L"退出程序：结束过程中再次收到终止信号 SIGTERM，" + underWay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        TempFolder data;
        setenv("VORN_DATA_DIR", data.Path().c_str(), 1);
        InitLog();
        const std::string log = GetLogPath();
        EXPECT_EXIT(
            {
                const SignInId signIn = ProposeSignIn({"user", "password", "vorn"});
                AdoptSignIn(signIn);
                SignInWork work(codepage::WideToAnsi(L"删除项目“甲”"));
                work.Start();
                // A result store held by a colleague's lock, one more result queued behind it.
                PendingResults results;
                results.SetCategory(codepage::WideToAnsi(L"种植牙"));
                results.Queued();
                results.SetWaiting(1);
                PendingResults storedAll;
                storedAll.SetCategory(codepage::WideToAnsi(L"乙"));
                CVornApp app;
                platform::CatchTerminationSignals();
                if (c.signal != 0)
                    raise(c.signal);  // the exit's start: the event loop would read it
                app.BeginExit();
                if (c.signal != 0)
                    raise(c.signal);
                std::this_thread::sleep_for(CVornApp::kExitLimit * 4);  // the sign-in's end hangs
                std::_Exit(kOrdinaryEnd);
            },
            ::testing::ExitedWithCode(c.status), "");
        CloseLog();
        unsetenv("VORN_DATA_DIR");
        const std::string text = ReadLog(log);
        EXPECT_NE(text.find(codepage::WideToUtf8(c.line)), std::string::npos) << text;
    }
}

} // namespace

