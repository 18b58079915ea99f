#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// A program started from an argument vector, never through a shell. The
// child reads /dev/null, writes its output to /dev/null and its errors to
// ours (or to Options::errorFd), starts with default signal handling and
// inherits no descriptor of ours except the one passed on purpose. The kernel kills it (SIGKILL) when
// this process ends, however it ends: exit, crash or any signal. A child
// that ends by itself, or is killed by someone else, is reaped at once: it
// does not stay behind as a zombie until the holder next looks.
class ChildProcess {
public:
    // The descriptor number under which the child sees Options::passFd.
    static constexpr int kPassedFd = 3;

    struct Options {
        std::string workDir;    // empty: our current directory
        int passFd = -1;        // -1: none
        int errorFd = -1;       // the child's standard error; -1: ours
        // A child that must outlive us: it gets a session of its own, is not
        // killed when we end and is not held (nothing waits for it).
        bool detached = false;
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (a path, not searched) with `argv` (argv[0] included)
    // and our environment. Returns 0, or the error number when it could not
    // be started (a missing program gives ENOENT). Ends a held child first.
    int Spawn(const std::string& program, const std::vector<std::string>& argv, const Options& options);

    // True while the child runs; once it has ended it is reaped and forgotten.
    bool Running();

    // Asks the child to end (SIGTERM), kills it after `grace`, and reaps it.
    void Terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

    // The running child's process id; -1 when none.
    pid_t Pid() const;

private:
    // The reaper's own: waits until the child `pid` has ended and reaps it,
    // unless the holder has already.
    void ReapWhenEnded(pid_t pid);
    // Reaps the child when it has ended; under the lock.
    bool RunningLocked();
    // Terminate's work on the child, under the lock.
    void EndLocked(std::chrono::milliseconds grace);

    mutable std::mutex lock_;  // the child's id, between the holder and the reaper
    pid_t pid_ = -1;
    std::thread reaper_;
    pid_t reaperOwner_ = -1;  // the process the reaper runs in
};

// Starts `program` (an absolute path) detached and lets it go: nothing waits
// for it and it is not ended when this process ends, so it can replace this
// program and start it again. Its standard streams are /dev/null. Returns 0,
// or the error number when it could not be started (EINVAL for a relative
// path or an empty argv, ENOENT for a missing program).
int StartDetached(const std::string& program, const std::vector<std::string>& argv);

} // namespace platform
