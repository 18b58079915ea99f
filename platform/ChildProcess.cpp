#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// What the child needs, all made beforehand: until exec the child shares
// our memory and stack (vfork), so it only makes system calls; it allocates
// nothing and writes nothing of ours.
struct SpawnRequest {
    const char* program;
    char* const* argv;
    const ChildProcess::Options& options;
    pid_t parent;
    // Set by the spawner.
    pid_t pid = -1;
    int error = 0;
    bool done = false;
};

// The child's side, up to exec. A failure is reported as its error number
// through `reportFd`, which closes by itself when exec succeeds.
[[noreturn]] void FailInChild(int reportFd)
{
    const int error = errno;
    (void)!write(reportFd, &error, sizeof error);
    _exit(127);
}

[[noreturn]] void BecomeChild(const SpawnRequest& request, int reportFd)
{
    const ChildProcess::Options& options = request.options;
    if (options.detached) {
        if (setsid() < 0)
            FailInChild(reportFd);
    } else {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            FailInChild(reportFd);
        if (getppid() != request.parent)
            _exit(127);  // we ended before the parent-death signal was armed
    }
    // Before the passed descriptor moves to its number, which the error
    // descriptor may hold.
    if (options.errorFd >= 0 && dup2(options.errorFd, STDERR_FILENO) < 0)
        FailInChild(reportFd);
    if (options.passFd >= 0) {
        const int moved = options.passFd == ChildProcess::kPassedFd
                              ? fcntl(options.passFd, F_SETFD, 0)
                              : dup2(options.passFd, ChildProcess::kPassedFd);
        if (moved < 0)
            FailInChild(reportFd);
    }
    const struct {
        int fd;
        int flags;
    } nullStreams[] = {{STDIN_FILENO, O_RDONLY}, {STDOUT_FILENO, O_WRONLY}, {STDERR_FILENO, O_WRONLY}};
    // A detached child outlives us, and with it whatever reads our errors:
    // its own go nowhere.
    const bool quietErrors = options.detached && options.errorFd < 0;
    for (const auto& stream : std::span(nullStreams).first(quietErrors ? 3 : 2)) {
        const int fd = open("/dev/null", stream.flags);
        if (fd < 0 || (fd != stream.fd && (dup2(fd, stream.fd) < 0 || close(fd) != 0)))
            FailInChild(reportFd);
    }
    // Close-on-exec rather than closed, so that the report stays open until exec.
    const unsigned firstUnpassed = ChildProcess::kPassedFd + (options.passFd >= 0 ? 1 : 0);
    if (close_range(firstUnpassed, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        FailInChild(reportFd);
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0)
        FailInChild(reportFd);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &byDefault, nullptr);  // SIGKILL, SIGSTOP and the C library's own refuse: fine
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(request.program, request.argv, environ);
    FailInChild(reportFd);
}

// Starts `request` and waits until exec has succeeded or failed. vfork, as
// posix_spawn does inside: fork would copy the page tables of a large
// program for every start (100 ms at 512 MB) and can fail for memory the
// child never uses.
void StartChild(SpawnRequest& request)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        request.error = errno;
        return;
    }
    // Above the passed descriptor, so that moving that one cannot replace it.
    if (report[1] <= ChildProcess::kPassedFd) {
        const int raised = fcntl(report[1], F_DUPFD_CLOEXEC, ChildProcess::kPassedFd + 1);
        close(report[1]);
        report[1] = raised;
    }
    const pid_t pid = report[1] < 0 ? -1 : vfork();
    if (pid == 0)
        BecomeChild(request, report[1]);
    if (pid < 0) {
        request.error = errno;
        close(report[0]);
        if (report[1] >= 0)
            close(report[1]);
        return;
    }
    close(report[1]);
    int childError = 0;
    ssize_t got;
    while ((got = read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == 0) {
        request.pid = pid;  // exec closed the report unwritten
        return;
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    request.error = got == static_cast<ssize_t>(sizeof childError) ? childError : EIO;
}

// The one thread that forks every child. A child's parent-death signal
// comes when the thread that forked it ends, not the process: the thread
// calling Spawn may end long before the child should, this one lives as long
// as the process. It blocks every signal, so no handler of ours runs in a
// child (on our memory) before exec.
class Spawner {
public:
    // The spawner of this process; a forked copy of the process makes its own.
    static Spawner& OfThisProcess()
    {
        static std::mutex creation;
        static Spawner* spawner = nullptr;
        static pid_t owner = 0;
        std::lock_guard guard(creation);
        if (!spawner || owner != getpid()) {
            spawner = new Spawner;  // never deleted: its thread waits on it until the process ends
            owner = getpid();
        }
        return *spawner;
    }

    // Returns once the spawner thread has started the request's child or failed.
    void Run(SpawnRequest& request)
    {
        std::unique_lock guard(lock_);
        pending_.push_back(&request);
        changed_.notify_all();
        changed_.wait(guard, [&request] { return request.done; });
    }

private:
    Spawner() { std::thread([this] { Serve(); }).detach(); }

    void Serve()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        std::unique_lock guard(lock_);
        for (;;) {
            changed_.wait(guard, [this] { return !pending_.empty(); });
            SpawnRequest& request = *pending_.front();
            pending_.pop_front();
            guard.unlock();
            StartChild(request);
            guard.lock();
            request.done = true;
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<SpawnRequest*> pending_;
};

} // namespace

ChildProcess::~ChildProcess() { Terminate(); }

pid_t ChildProcess::Pid() const
{
    std::lock_guard guard(lock_);
    return pid_;
}

void ChildProcess::ReapWhenEnded(pid_t pid)
{
    siginfo_t info{};
    // WNOWAIT: only the holder's lock decides who reaps, so that the holder
    // never signals an id the system has given to another process.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard guard(lock_);
    if (pid_ == pid)
        RunningLocked();
}

int ChildProcess::Spawn(const std::string& program, const std::vector<std::string>& argv, const Options& options)
{
    Terminate();
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    SpawnRequest request{program.c_str(), args.data(), options, getpid()};
    try {
        Spawner::OfThisProcess().Run(request);
    } catch (const std::system_error& e) {
        return e.code().value();  // no thread could be made
    }
    if (request.error != 0 || options.detached)
        return request.error;
    std::lock_guard guard(lock_);
    pid_ = request.pid;
    try {
        reaper_ = std::thread(&ChildProcess::ReapWhenEnded, this, request.pid);
        reaperOwner_ = getpid();
    } catch (const std::system_error&) {
        // No thread: the child is reaped when next looked at.
    }
    return 0;
}

bool ChildProcess::Running()
{
    std::lock_guard guard(lock_);
    return RunningLocked();
}

bool ChildProcess::RunningLocked()
{
    if (pid_ <= 0)
        return false;
    if (waitpid(pid_, nullptr, WNOHANG) == 0)
        return true;
    pid_ = -1;
    return false;
}

void ChildProcess::Terminate(std::chrono::milliseconds grace)
{
    {
        std::lock_guard guard(lock_);
        EndLocked(grace);
    }
    if (!reaper_.joinable())
        return;
    // The child is reaped by now: its reaper has returned, or does at once.
    // A forked copy of this process has no reaper thread to join.
    if (reaperOwner_ == getpid())
        reaper_.join();
    else
        reaper_.detach();
}

void ChildProcess::EndLocked(std::chrono::milliseconds grace)
{
    if (!RunningLocked())
        return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        // WNOWAIT: an ended child stays unreaped, so its pid cannot be reused
        // by the time SIGKILL goes out below.
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

int StartDetached(const std::string& program, const std::vector<std::string>& argv)
{
    if (program.empty() || program.front() != '/' || argv.empty())
        return EINVAL;
    ChildProcess::Options options;
    options.detached = true;
    return ChildProcess().Spawn(program, argv, options);
}

} // namespace platform
