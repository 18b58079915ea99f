// Children started and ended from many short-lived threads at once.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace {

using platform::ChildProcess;

// Eight threads each run three rounds at once, 24 children in all. A round counts as started only
// if Spawn succeeds, Running is true and the pid exists. It counts as ended only if the pid is
// fully gone after Terminate.
TEST(ChildProcessThreads, ManyThreadsStartAndEndChildrenAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&started, &ended] {
            for (int round = 0; round < kRounds; ++round) {
                ChildProcess child;
                // A failed start skips the round, so started falls below 24 and the first
                // expectation fails.
                if (child.Spawn("/bin/sleep", {"sleep", "30"}, {}) != 0 || !child.Running() ||
                    kill(child.Pid(), 0) != 0)
                    continue;
                ++started;
                const pid_t pid = child.Pid();
                child.Terminate();
                // Ended and reaped: no process, not even a zombie, has the pid.
                if (kill(pid, 0) != 0 && errno == ESRCH)
                    ++ended;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(started.load(), kThreads * kRounds);
    EXPECT_EQ(ended.load(), kThreads * kRounds);
}

} // namespace
