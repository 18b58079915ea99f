// The tunnel ports of test processes that run side by side.
#include "Session.h"
#include "TunnelPorts.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Where one process's tunnel went: its first port, the port after a sign-in
// that failed five times, and the port after moving back to its block.
struct Walk {
    unsigned short first;
    unsigned short walked;
    unsigned short back;
};

// Processes started one after another have neighbouring ids; the walk of
// none may reach a port where another one opens its tunnel.
TEST(TunnelPorts, ProcessesSideBySideNeverShareAPort)
{
    constexpr int kProcesses = 12;
    int reports[2];
    int release[2];
    ASSERT_EQ(pipe(reports), 0);
    ASSERT_EQ(pipe(release), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            close(release[1]);
            Walk walk{};
            MoveTunnelPortToOwnBlock();
            walk.first = GetTunnelPort();
            for (int attempt = 0; attempt < 5; ++attempt)
                NextTunnelPort();
            walk.walked = GetTunnelPort();
            MoveTunnelPortToOwnBlock();
            walk.back = GetTunnelPort();
            const bool written = write(reports[1], &walk, sizeof walk) == sizeof walk;
            close(reports[1]);
            char end;
            (void)!read(release[0], &end, 1);  // holds the block until every process has reported
            _exit(written ? 0 : 1);
        }
        children.push_back(child);
    }
    close(reports[1]);
    close(release[0]);
    std::vector<Walk> walks;
    Walk walk{};
    while (walks.size() < kProcesses && read(reports[0], &walk, sizeof walk) == sizeof walk)
        walks.push_back(walk);
    close(release[1]);
    close(reports[0]);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    ASSERT_EQ(walks.size(), static_cast<size_t>(kProcesses));
    for (const Walk& one : walks) {
        EXPECT_EQ(one.first % 8, 9999 % 8) << "on the tunnel port's grid";
        EXPECT_EQ(one.walked, one.first + 40);
        EXPECT_EQ(one.back, one.first);
        EXPECT_LT(one.walked, 32768) << "below the kernel's ephemeral ports";
        for (const Walk& other : walks) {
            if (&other != &one) {
                EXPECT_FALSE(other.first >= one.first && other.first <= one.walked)
                    << other.first << " lies in the walk " << one.first << ".." << one.walked;
            }
        }
    }
}

} // namespace
