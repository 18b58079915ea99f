// Children started from an argument vector: what they inherit, and that
// they never outlive us, however we end.
#include "ChildProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Declared for posix_spawn in Keeper, which hands the helper this process's environment.
extern char** environ;

using platform::ChildProcess;

namespace {

// Polls Running every 5 ms until it turns false; returns false once `limit` has passed while the
// child is still running.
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
        // The file reads empty once the process is gone; otherwise the state letter follows the
        // last ')', which is searched from the end because the command name inside the parentheses
        // may itself hold ')'.
        std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        // State Z is a zombie that has ended but is not reaped, so it counts as no longer running.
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
    // With O_CLOEXEC the read end cannot reach the child by plain inheritance; it can only arrive
    // through passFd, as the descriptor the script reads with <&3.
    ASSERT_EQ(pipe2(secret, O_CLOEXEC), 0);
    ASSERT_EQ(write(secret[1], "s3cret", 6), 6);
    // Closing the write end lets cat see end of file after the six bytes.
    close(secret[1]);
    int leaked = open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
    // The leaked descriptor has to lie above the passed slot, so the /dev/fd check looks at a
    // number that passFd does not fill.
    ASSERT_GT(leaked, ChildProcess::kPassedFd);

    ChildProcess child;
    ChildProcess::Options options;
    options.workDir = folder.Path();
    options.passFd = secret[0];
    const std::string script = "cat <&3 > got; if [ -e /dev/fd/" + std::to_string(leaked) +
                               " ]; then echo leaked; else echo clean; fi > fds";
    ASSERT_EQ(child.Spawn("/bin/sh", {"sh", "-c", script}, options), 0);
    // The parent's copies are closed after Spawn; the child works with its own.
    close(secret[0]);
    close(leaked);
    ASSERT_TRUE(EndsWithin(child, std::chrono::seconds(10)));

    EXPECT_EQ(ReadFile(folder / "got"), "s3cret");
    // "clean" means the descriptor opened without close-on-exec never reached the child.
    EXPECT_EQ(ReadFile(folder / "fds"), "clean\n");
}

TEST(ChildProcess, MissingProgramIsAnErrorAndHoldsNothing)
{
    ChildProcess child;
    // Spawn returns an errno value, here ENOENT, and afterwards holds no pid and reports nothing
    // running.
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
    // kill with signal 0 only checks whether the pid exists; ESRCH means not even a zombie is
    // left, so Terminate also reaped the child.
    EXPECT_EQ(kill(pid, 0), -1) << "the child was not reaped";
    EXPECT_EQ(errno, ESRCH);
}

// A child killed by someone else is reaped when it ends, without its holder
// looking: it leaves no zombie behind.
TEST(ChildProcess, AChildKilledBySomeoneElseIsReapedWhenItEnds)
{
    ChildProcess child;
    ASSERT_EQ(child.Spawn("/bin/sleep", {"sleep", "30"}, {}), 0);
    const pid_t pid = child.Pid();
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Waits up to 15 s until the pid does not exist at all. A zombie would keep kill(pid, 0)
    // succeeding, so passing shows ChildProcess reaped it without Running or Terminate being
    // called first.
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(kill(pid, 0), -1) << ReadFile("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(child.Running());
}

TEST(ChildProcess, TerminateKillsAChildThatIgnoresSigterm)
{
    ChildProcess child;
    ASSERT_EQ(child.Spawn("/bin/sh", {"sh", "-c", "trap '' TERM; exec sleep 30"}, {}), 0);
    const pid_t pid = child.Pid();
    // The child ignores SIGTERM, so it can be gone after Terminate returns only if Terminate goes
    // on to a signal that cannot be ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the trap be set
    child.Terminate(std::chrono::milliseconds(50));
    EXPECT_EQ(kill(pid, 0), -1);
}

TEST(ChildProcess, ChildrenEndWhenTheProgramExits)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // Forks a whole program so that its exit, with the ChildProcess still held, can be watched
    // from outside.
    pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        static ChildProcess child;  // still held at exit
        child.Spawn("/bin/sleep", {"sleep", "30"}, {});
        pid_t pid = child.Pid();
        (void)!write(report[1], &pid, sizeof pid);
        // std::exit ends the forked program right here while the static ChildProcess is still
        // alive.
        std::exit(0);
    }
    close(report[1]);
    pid_t sleeper = -1;
    ASSERT_EQ(read(report[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
    close(report[0]);
    ASSERT_GT(sleeper, 0);
    // The program is reaped first; its sleeper must then stop running within 5 s.
    waitpid(program, nullptr, 0);
    EXPECT_TRUE(StopsRunningWithin(sleeper, std::chrono::seconds(5)));
}

// A run of the child_keeper helper: it gets a pipe as its descriptor 3 and
// writes there the pid of the child it keeps.
class Keeper {
public:
    // Spawns the helper at CHILD_KEEPER with the pipe's write end duplicated onto kPassedFd. The
    // duplicate loses close-on-exec, while both original ends keep it.
    explicit Keeper(const char* mode)
    {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, report[1], ChildProcess::kPassedFd);
        char* argv[] = {const_cast<char*>(CHILD_KEEPER), const_cast<char*>(mode), nullptr};
        if (posix_spawn(&pid_, CHILD_KEEPER, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The write end is closed here, so reads see end of file once every process still holding
        // it has closed it.
        close(report[1]);
        report_ = report[0];
    }
    ~Keeper()
    {
        // pid_ is -1 after a failed spawn, or after EndWith has already reaped the helper.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(report_);
    }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    // The kept child's pid; -1 when none came within 10 s.
    pid_t ChildPid()
    {
        std::string line;
        char c = 0;
        pollfd readable{report_, POLLIN, 0};
        // Reads one byte at a time until a newline. Each poll waits up to 10 s, and a timeout or
        // end of file stops the loop.
        while (line.find('\n') == std::string::npos && poll(&readable, 1, 10000) == 1 && read(report_, &c, 1) == 1)
            line += c;
        // Without a full line the result is -1, which fails the callers' ASSERT_GT.
        return line.find('\n') == std::string::npos ? -1 : std::stoi(line);
    }

    // Sends `sig` and returns the wait status once the helper has ended.
    int EndWith(int sig)
    {
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        // The helper is already reaped, so the destructor neither signals it nor waits for it
        // again.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int report_ = -1;
};

struct Ending {
    const char* mode;
    int signal;
    bool handled;  // the helper ends the normal way, with status 128 + signal
};

// Lets gtest print a parameter in failure messages, e.g. "clean SIGTERM".
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.mode << " SIG" << sigabbrev_np(ending.signal); }

// Builds the test name suffix, e.g. clean_TERM, since sigabbrev_np gives the name without "SIG".
std::string NameOf(const ::testing::TestParamInfo<Ending>& info)
{
    return std::string(info.param.mode) + "_" + sigabbrev_np(info.param.signal);
}

class ChildEndsWithTheProgram : public ::testing::TestWithParam<Ending> {};

TEST_P(ChildEndsWithTheProgram, WhateverSignalEndsIt)
{
    const Ending ending = GetParam();
    Keeper keeper(ending.mode);
    const pid_t child = keeper.ChildPid();
    ASSERT_GT(child, 0);
    const int status = keeper.EndWith(ending.signal);
    if (ending.handled) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + ending.signal) << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signal) << status;
    }
    EXPECT_TRUE(StopsRunningWithin(child, std::chrono::seconds(5))) << "the child outlived the program";
}

// SIGKILL cannot be caught, so even clean mode dies of it unhandled. In every row, the kept child
// must still end along with the helper.
INSTANTIATE_TEST_SUITE_P(
    Signals, ChildEndsWithTheProgram,
    ::testing::Values(Ending{"plain", SIGTERM, false}, Ending{"plain", SIGHUP, false}, Ending{"plain", SIGINT, false},
                      Ending{"plain", SIGKILL, false}, Ending{"clean", SIGTERM, true}, Ending{"clean", SIGHUP, true},
                      Ending{"clean", SIGINT, true}, Ending{"clean", SIGKILL, false}),
    NameOf);

TEST(ChildProcess, OutlivesTheThreadThatStartedItButNotTheProgram)
{
    Keeper keeper("thread");
    const pid_t child = keeper.ChildPid();
    ASSERT_GT(child, 0);
    // The child must still be running 300 ms after its starting thread has ended, so nothing tied
    // to that thread ended it.
    EXPECT_FALSE(StopsRunningWithin(child, std::chrono::milliseconds(300))) << "ended with the starting thread";
    keeper.EndWith(SIGKILL);
    EXPECT_TRUE(StopsRunningWithin(child, std::chrono::seconds(5))) << "the child outlived the program";
}

TEST(ChildProcess, DetachedChildOutlivesTheProgramInASessionOfItsOwn)
{
    Keeper keeper("detached");
    const pid_t child = keeper.ChildPid();
    ASSERT_GT(child, 0);
    keeper.EndWith(SIGKILL);
    // The detached child survives the helper's SIGKILL, and getsid equal to its own pid shows it
    // leads a session of its own.
    EXPECT_FALSE(StopsRunningWithin(child, std::chrono::milliseconds(300)));
    EXPECT_EQ(getsid(child), child);
    // The survivor is ended here by hand, because nothing else ends it.
    kill(child, SIGKILL);
}

} // namespace
