/*
 * Runs a watcher thread that ends the process with std::_Exit unless Disarm wakes it first. Arm
 * starts the thread; it polls a self-pipe that Disarm writes to, and an optional signal pipe,
 * until the deadline passes. Disarm writes one byte to the pipe and joins the thread. The
 * destructor disarms before it closes both pipe ends.
 */
#include "ExitDeadline.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

ExitDeadline::ExitDeadline()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) {
        disarmRead_ = ends[0];
        disarmWrite_ = ends[1];
    }
}

ExitDeadline::~ExitDeadline()
{
    Disarm();
    for (int fd : {disarmRead_, disarmWrite_})
        if (fd >= 0)
            close(fd);
}

void ExitDeadline::Arm(std::chrono::steady_clock::duration within, Forced forced, int repeatedSignals)
{
    std::lock_guard guard(lock_);
    // This keeps a second Arm from replacing a watcher thread that is still running.
    if (armed_ || watch_.joinable())
        return;
    armed_ = true;
    const auto deadline = std::chrono::steady_clock::now() + within;
    watch_ = std::thread([this, deadline, forced = std::move(forced), repeatedSignals] {
        const int cause = AwaitCause(deadline, repeatedSignals);
        if (cause < 0)
            return;
        if (forced)
            forced(cause);
        // For example, SIGINT (2) exits with 130. _Exit skips atexit handlers and static
        // destructors, so nothing the stalled exit holds is waited on.
        std::_Exit(cause > 0 ? 128 + cause : kForcedExitStatus);
    });
}

int ExitDeadline::AwaitCause(std::chrono::steady_clock::time_point deadline, int repeatedSignals) const
{
    for (;;) {
        // Rounded up: 0.4 ms left becomes 1 ms, so poll does not return early and spin with a zero
        // timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0;
        pollfd watched[] = {{disarmRead_, POLLIN, 0}, {repeatedSignals, POLLIN, 0}};
        // poll ignores entries with a negative fd, so a repeatedSignals of -1 leaves only the
        // disarm pipe and the timeout.
        if (poll(watched, 2, int(left.count())) < 0) {
            if (errno != EINTR)
                repeatedSignals = -1;  // the deadline still holds
            continue;
        }
        // The disarm pipe is checked first, so disarming wins when both pipes are ready.
        if (watched[0].revents != 0)
            return -1;
        unsigned char sig = 0;
        if (watched[1].revents != 0) {
            if (read(repeatedSignals, &sig, 1) == 1)
                return sig;
            if (errno != EAGAIN && errno != EINTR)
                repeatedSignals = -1;
        }
    }
}

void ExitDeadline::Disarm()
{
    {
        std::lock_guard guard(lock_);
        if (!armed_)
            return;
        armed_ = false;
    }
    const char wake = 0;
    (void)!write(disarmWrite_, &wake, 1);
    if (watch_.joinable())
        watch_.join();
}
