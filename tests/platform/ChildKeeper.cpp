// Test helper: starts a long-running child through ChildProcess, writes the
// child's pid as a line to descriptor 3, then waits to be ended by a signal.
//
//   child_keeper plain     signals keep their default action
//   child_keeper clean     SIGTERM, SIGHUP and SIGINT end it the normal way,
//                          with exit status 128 + the signal
//   child_keeper thread    the child is started from a thread that has ended
//                          before the pid is written
//   child_keeper detached  the child is started detached and writes its pid
//                          itself
#include "ChildProcess.h"
#include "TerminationSignals.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using platform::ChildProcess;

namespace {

const std::vector<std::string> kSleeper = {"sleep", "60"};

void ReportPid(pid_t pid)
{
    const std::string line = std::to_string(pid) + "\n";
    (void)!write(ChildProcess::kPassedFd, line.data(), line.size());
}

// Waits until the kernel has let thread `tid` go: by then a parent-death
// signal tied to it would have been sent.
bool ThreadGone(long tid)
{
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    for (int i = 0; i < 1000; ++i) {
        if (access(task.c_str(), F_OK) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

[[noreturn]] void WaitForEver()
{
    for (;;)
        pause();
}

int WaitForTerminationSignal(int fd)
{
    pollfd readable{fd, POLLIN, 0};
    while (poll(&readable, 1, -1) < 0 && errno == EINTR) {
    }
    unsigned char sig = 0;
    return read(fd, &sig, 1) == 1 ? 128 + sig : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 2 ? argv[1] : "";
    ChildProcess child;
    if (mode == "plain" || mode == "clean") {
        const int signals = mode == "clean" ? platform::CatchTerminationSignals() : -1;
        if (child.Spawn("/bin/sleep", kSleeper, {}) != 0)
            return 2;
        ReportPid(child.Pid());
        if (signals >= 0)
            return WaitForTerminationSignal(signals);  // the child is ended on the way out
        WaitForEver();
    }
    if (mode == "thread") {
        long spawner = 0;
        int spawned = -1;
        std::thread([&] {
            spawner = syscall(SYS_gettid);
            spawned = child.Spawn("/bin/sleep", kSleeper, {});
        }).join();
        if (spawned != 0 || !ThreadGone(spawner))
            return 2;
        ReportPid(child.Pid());
        WaitForEver();
    }
    if (mode == "detached") {
        ChildProcess::Options options;
        options.detached = true;
        options.passFd = ChildProcess::kPassedFd;
        if (child.Spawn("/bin/sh", {"sh", "-c", "echo $$ >&3; exec sleep 60"}, options) != 0)
            return 2;
        WaitForEver();
    }
    std::fprintf(stderr, "usage: child_keeper plain|clean|thread|detached\n");
    return 2;
}
