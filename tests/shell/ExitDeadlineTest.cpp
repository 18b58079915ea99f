// The exit's deadline ends a process whose exit hangs, and only that one.
#include "ExitDeadline.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ExitDeadline, EndsAProcessWhoseExitHangsPastIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitDeadline deadline;
            deadline.Arm(100ms);
            std::this_thread::sleep_for(60s);  // a join that waits on a dead tunnel
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ExitDeadline, AnExitThatFinishesInTimeEndsTheOrdinaryWay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitDeadline deadline;
            deadline.Arm(200ms);
            deadline.Disarm();
            std::this_thread::sleep_for(400ms);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
