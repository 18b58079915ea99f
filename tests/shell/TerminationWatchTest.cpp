// SIGTERM, SIGHUP and SIGINT end the event loops the normal way, with
// status 128 + the signal.
#include "TerminationWatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <signal.h>

#include <string>

namespace {

constexpr int kHangMs = 20000;

// Ends a loop that the signal failed to end, so that the test fails instead
// of hanging.
class HangGuard {
public:
    explicit HangGuard(QEventLoop* loop = nullptr)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [loop] {
            if (loop)
                loop->exit(-1);
            else
                QCoreApplication::exit(-1);
        });
        timer_.start(kHangMs);
    }

private:
    QTimer timer_;
};

class TerminationWatchSignals : public ::testing::TestWithParam<int> {};

TEST_P(TerminationWatchSignals, EndTheMainLoopWithTheSignalsStatus)
{
    TerminationWatch watch;
    HangGuard guard;
    QTimer::singleShot(0, [] { raise(GetParam()); });
    EXPECT_EQ(QCoreApplication::exec(), 128 + GetParam());
}

std::string NameOf(const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); }

INSTANTIATE_TEST_SUITE_P(Each, TerminationWatchSignals, ::testing::Values(SIGTERM, SIGHUP, SIGINT), NameOf);

TEST(TerminationWatch, EndsAModalLoopAndTheMainLoopUnderIt)
{
    TerminationWatch watch;
    HangGuard guard;
    bool modalEnded = false;
    QTimer::singleShot(0, [&modalEnded] {
        QEventLoop modal;
        HangGuard modalGuard(&modal);
        QTimer::singleShot(0, [] { raise(SIGTERM); });
        modalEnded = modal.exec() == 128 + SIGTERM;
    });
    EXPECT_EQ(QCoreApplication::exec(), 128 + SIGTERM);
    EXPECT_TRUE(modalEnded);
}

// A modal loop before the main one (a message box during start-up) sees the
// signal; the main loop must still end when it starts.
TEST(TerminationWatch, ASignalSeenBeforeTheMainLoopEndsItWhenItStarts)
{
    TerminationWatch watch;
    raise(SIGHUP);
    QEventLoop early;
    HangGuard earlyGuard(&early);
    EXPECT_EQ(early.exec(), 128 + SIGHUP);
    HangGuard guard;
    EXPECT_EQ(QCoreApplication::exec(), 128 + SIGHUP);
}

} // namespace
