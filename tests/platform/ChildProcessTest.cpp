// Children started from an argument vector: what they inherit, and that
// they never outlive us.
#include "ChildProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using platform::ChildProcess;

namespace {

bool EndsWithin(ChildProcess& child, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (child.Running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// True once `pid` is gone or only a zombie of someone else's (it no longer runs).
bool StopsRunningWithin(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        if (stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ChildProcess, SeesOnlyThePassedDescriptorAndStartsInItsFolder)
{
    TempFolder folder;
    int secret[2];
    ASSERT_EQ(pipe2(secret, O_CLOEXEC), 0);
    ASSERT_EQ(write(secret[1], "s3cret", 6), 6);
    close(secret[1]);
    int leaked = open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
    ASSERT_GT(leaked, ChildProcess::kPassedFd);

    ChildProcess child;
    ChildProcess::Options options;
    options.workDir = folder.Path();
    options.passFd = secret[0];
    const std::string script = "cat <&3 > got; if [ -e /dev/fd/" + std::to_string(leaked) +
                               " ]; then echo leaked; else echo clean; fi > fds";
    ASSERT_EQ(child.Spawn("/bin/sh", {"sh", "-c", script}, options), 0);
    close(secret[0]);
    close(leaked);
    ASSERT_TRUE(EndsWithin(child, std::chrono::seconds(10)));

    EXPECT_EQ(ReadFile(folder / "got"), "s3cret");
    EXPECT_EQ(ReadFile(folder / "fds"), "clean\n");
}

TEST(ChildProcess, MissingProgramIsAnErrorAndHoldsNothing)
{
    ChildProcess child;
    EXPECT_EQ(child.Spawn("/nonexistent/plink", {"plink"}, {}), ENOENT);
    EXPECT_EQ(child.Pid(), -1);
    EXPECT_FALSE(child.Running());
}

TEST(ChildProcess, TerminateEndsAndReapsTheChild)
{
    ChildProcess child;
    ASSERT_EQ(child.Spawn("/bin/sleep", {"sleep", "30"}, {}), 0);
    const pid_t pid = child.Pid();
    EXPECT_TRUE(child.Running());
    child.Terminate();
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.Pid(), -1);
    EXPECT_EQ(kill(pid, 0), -1) << "the child was not reaped";
    EXPECT_EQ(errno, ESRCH);
}

TEST(ChildProcess, TerminateKillsAChildThatIgnoresSigterm)
{
    ChildProcess child;
    ASSERT_EQ(child.Spawn("/bin/sh", {"sh", "-c", "trap '' TERM; exec sleep 30"}, {}), 0);
    const pid_t pid = child.Pid();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the trap be set
    child.Terminate(std::chrono::milliseconds(50));
    EXPECT_EQ(kill(pid, 0), -1);
}

TEST(ChildProcess, ChildrenEndWhenTheProgramExits)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        static ChildProcess child;  // still held at exit
        child.Spawn("/bin/sleep", {"sleep", "30"}, {});
        pid_t pid = child.Pid();
        (void)!write(report[1], &pid, sizeof pid);
        std::exit(0);
    }
    close(report[1]);
    pid_t sleeper = -1;
    ASSERT_EQ(read(report[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
    close(report[0]);
    ASSERT_GT(sleeper, 0);
    waitpid(program, nullptr, 0);
    EXPECT_TRUE(StopsRunningWithin(sleeper, std::chrono::seconds(5)));
}

} // namespace
