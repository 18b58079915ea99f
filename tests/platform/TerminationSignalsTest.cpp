// SIGTERM, SIGHUP and SIGINT become a byte on a pipe the first time; the same
// signal again ends the program at once, or, once the program took repeats
// over, becomes a byte on a pipe of their own.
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

// Raises `sig`, another signal and `sig` again with repeats taken over: true
// when the pipe of first signals holds the first two, and that of repeats
// the third.
bool RepeatArrivesOnItsOwnPipe(int sig, int other)
{
    const int first = platform::CatchTerminationSignals();
    const int repeats = platform::TakeOverRepeatedSignals();
    if (first < 0 || repeats < 0)
        return false;
    raise(sig);
    raise(other);
    raise(sig);
    unsigned char firsts[3] = {};
    unsigned char repeated[2] = {};
    return read(first, firsts, 3) == 2 && firsts[0] == sig && firsts[1] == other &&
           read(repeats, repeated, 2) == 1 && repeated[0] == sig;
}

// Another signal than the first is a first one too; the program ends
// itself on the repeat.
TEST_P(TerminationSignals, ARepeatTakenOverArrivesOnItsOwnPipe)
{
    const int sig = GetParam();
    const int other = sig == SIGINT ? SIGTERM : SIGINT;
    EXPECT_EXIT(_exit(RepeatArrivesOnItsOwnPipe(sig, other) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

std::string NameOf(const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); }

INSTANTIATE_TEST_SUITE_P(Each, TerminationSignals, ::testing::Values(SIGTERM, SIGHUP, SIGINT), NameOf);

} // namespace
