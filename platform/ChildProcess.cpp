#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// Live children, kept where a signal handler can read them without locks.
constexpr int kMaxChildren = 64;
std::atomic<pid_t> g_children[kMaxChildren];

void EndChildrenAtExit() { EndChildrenNow(); }

void Remember(pid_t pid)
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(EndChildrenAtExit); });
    for (auto& slot : g_children) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid))
            return;
    }
}

void Unremember(pid_t pid)
{
    for (auto& slot : g_children) {
        pid_t expected = pid;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

// posix_spawn's C structures, released on every path.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    int Prepare(const ChildProcess::Options& options)
    {
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        int rc = posix_spawnattr_setsigmask(&attr, &none);
        if (rc == 0)
            rc = posix_spawnattr_setsigdefault(&attr, &all);
        if (rc == 0)
            rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (rc == 0)
            rc = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (rc == 0)
            rc = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (rc == 0 && options.errorFd >= 0)
            rc = posix_spawn_file_actions_adddup2(&actions, options.errorFd, STDERR_FILENO);
        if (rc == 0 && options.passFd >= 0)
            rc = posix_spawn_file_actions_adddup2(&actions, options.passFd, ChildProcess::kPassedFd);
        if (rc == 0)
            rc = posix_spawn_file_actions_addclosefrom_np(&actions, ChildProcess::kPassedFd +
                                                                        (options.passFd >= 0 ? 1 : 0));
        if (rc == 0 && !options.workDir.empty())
            rc = posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());
        return rc;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

} // namespace

ChildProcess::~ChildProcess() { Terminate(); }

int ChildProcess::Spawn(const std::string& program, const std::vector<std::string>& argv, const Options& options)
{
    Terminate();
    SpawnSetup setup;
    int rc = setup.Prepare(options);
    if (rc != 0)
        return rc;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    rc = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, args.data(), environ);
    if (rc != 0)
        return rc;
    pid_ = pid;
    Remember(pid);
    return 0;
}

bool ChildProcess::Running()
{
    if (pid_ <= 0)
        return false;
    siginfo_t info{};
    // WNOWAIT: look without reaping, so the pid cannot be reused while it
    // is still listed for the crash handler.
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0)
        return true;
    Forget();
    return false;
}

void ChildProcess::Terminate(std::chrono::milliseconds grace)
{
    if (!Running())
        return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    Forget();
}

void ChildProcess::Forget()
{
    Unremember(pid_);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

void EndChildrenNow() noexcept
{
    for (auto& slot : g_children) {
        pid_t pid = slot.load();
        if (pid > 0)
            kill(pid, SIGTERM);
    }
}

} // namespace platform
