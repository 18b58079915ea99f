// SIGTERM, SIGHUP and SIGINT become a byte on a pipe the first time; the same
// signal again ends the program at once.
#include "TerminationSignals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

// Death tests fork without re-running the program ("fast"): the handlers
// are installed in the forked copy only.
class TerminationSignals : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_P(TerminationSignals, ArriveAsTheirNumberOnThePipe)
{
    const int sig = GetParam();
    EXPECT_EXIT(
        {
            const int fd = platform::CatchTerminationSignals();
            raise(sig);
            unsigned char got = 0;
            _exit(fd >= 0 && read(fd, &got, 1) == 1 && got == sig ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_P(TerminationSignals, TheSameSignalAgainEndsTheProgramAtOnce)
{
    const int sig = GetParam();
    EXPECT_EXIT(
        {
            platform::CatchTerminationSignals();
            raise(sig);
            raise(sig);
            _exit(0);
        },
        ::testing::KilledBySignal(sig), "");
}

std::string NameOf(const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); }

INSTANTIATE_TEST_SUITE_P(Each, TerminationSignals, ::testing::Values(SIGTERM, SIGHUP, SIGINT), NameOf);

} // namespace
