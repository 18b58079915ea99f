#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// A program started from an argument vector, never through a shell. The
// child reads /dev/null, writes its output to /dev/null and its errors to
// ours (or to Options::errorFd), starts with default signal handling and
// inherits no descriptor of ours except the one passed on purpose. The kernel kills it (SIGKILL) when
// this process ends, however it ends: exit, crash or any signal.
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

    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Starts `program` (an absolute path) detached and lets it go: nothing waits
// for it and it is not ended when this process ends, so it can replace this
// program and start it again. Its standard streams are /dev/null. Returns 0,
// or the error number when it could not be started (EINVAL for a relative
// path or an empty argv, ENOENT for a missing program).
int StartDetached(const std::string& program, const std::vector<std::string>& argv);

} // namespace platform
