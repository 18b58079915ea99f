// The real program, started headless with the core size limit open: it
// keeps no core limit of its own, ends the normal way on SIGTERM, SIGHUP and
// SIGINT, and a crash leaves its report but no core file.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kEndLimit = std::chrono::seconds(60);

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of a "Name:\tvalue" line of /proc/<pid>/status.
std::string StatusField(pid_t pid, const std::string& name)
{
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return "";
}

bool Catches(pid_t pid, int sig)
{
    const std::string mask = StatusField(pid, "SigCgt");
    return !mask.empty() && (std::stoull(mask, nullptr, 16) >> (sig - 1) & 1) != 0;
}

class Program {
public:
    explicit Program(const TempFolder& folder)
    {
        pid_ = fork();
        if (pid_ != 0)
            return;
        const rlimit open{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_CORE, &open);  // the program must close it itself
        if (chdir(folder.Path().c_str()) != 0)
            _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("VORN_DATA_DIR", (folder / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("VORN_PROFILE", (folder / "no-profile.ini").c_str(), 1);
        execl(VORN_PROGRAM, "Vorn", static_cast<char*>(nullptr));
        _exit(127);
    }
    ~Program()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return pid_; }

    // True once the program catches the termination signals and SIGABRT
    // (its crash handler; a sanitizer may catch SIGSEGV from the start), that
    // is, once its start-up is under way.
    bool WaitUntilUp() const
    {
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Catches(pid_, SIGTERM) && Catches(pid_, SIGABRT))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Sends `sig` and returns the wait status; -1 when the program did not end.
    int EndWith(int sig)
    {
        kill(pid_, sig);
        return AwaitEnd();
    }

    // Sends `sig` once the program has taken it, as a second Ctrl-C comes:
    // two signals pending at once would be one.
    void SignalAgain(int sig)
    {
        const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
        while (Pending(sig) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid_, sig);
    }

    // The wait status once the program has ended; -1 when it did not.
    int AwaitEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return status;
    }

private:
    bool Pending(int sig) const
    {
        for (const char* field : {"SigPnd", "ShdPnd"}) {
            const std::string mask = StatusField(pid_, field);
            if (!mask.empty() && (std::stoull(mask, nullptr, 16) >> (sig - 1) & 1) != 0)
                return true;
        }
        return false;
    }

    pid_t pid_ = -1;
};

bool HasFileStartingWith(const std::string& folder, const std::string& prefix)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

class ProgramEndsOnSignal : public ::testing::TestWithParam<int> {};

TEST_P(ProgramEndsOnSignal, TheNormalWayWithoutACoreLimit)
{
    TempFolder folder;
    Program program(folder);
    ASSERT_TRUE(program.WaitUntilUp());
    const std::string limits = ReadFile("/proc/" + std::to_string(program.Pid()) + "/limits");
    EXPECT_NE(limits.find("Max core file size        0                    0"), std::string::npos) << limits;
    const int status = program.EndWith(GetParam());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + GetParam()) << status;
}

// The same signal again while the program ends (Ctrl-C twice) ends it at
// once, still with the signal's status, never killed by it; when it cut the
// end short, the log file says so.
TEST_P(ProgramEndsOnSignal, TheSameSignalAgainDuringTheEndEndsItWithTheSignalsStatus)
{
    TempFolder folder;
    Program program(folder);
    ASSERT_TRUE(program.WaitUntilUp());
    kill(program.Pid(), GetParam());
    program.SignalAgain(GetParam());
    const int status = program.AwaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + GetParam()) << status;
    std::string log;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "data/log", error))
        log += ReadFile(entry.path());
    const std::string forced = "已强制退出";
    if (log.find(forced) != std::string::npos) {
        EXPECT_NE(log.find(std::string("退出程序：结束过程中再次收到终止信号 SIG") + sigabbrev_np(GetParam()) + "，" + forced),
                  std::string::npos)
            << log;
    }
}

std::string NameOf(const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); }

INSTANTIATE_TEST_SUITE_P(Each, ProgramEndsOnSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT), NameOf);

TEST(ProgramCrash, LeavesItsReportAndNoCore)
{
    TempFolder folder;
    Program program(folder);
    ASSERT_TRUE(program.WaitUntilUp());
    const int status = program.EndWith(SIGABRT);  // what an uncaught exception raises
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_TRUE(HasFileStartingWith(folder / "data", "Vorn.")) << "no crash report";
    EXPECT_FALSE(HasFileStartingWith(folder.Path(), "core"));
}

} // namespace
