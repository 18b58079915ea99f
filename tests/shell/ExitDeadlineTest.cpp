// The exit's deadline ends a process whose exit hangs, and only that one; a
// forced end says so and reports failure.
#include "ExitDeadline.h"

#include <gtest/gtest.h>

#include <cstdio>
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

} // namespace
