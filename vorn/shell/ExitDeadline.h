#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

// The program is gone soon after the user asked it to end, whatever the
// network does: armed at the exit, it ends the process at its deadline
// unless the exit has finished by then, or at once when the termination
// signal that began the end comes again (a second Ctrl-C). A thread still
// waiting on a dead tunnel (a connect, a statement's read) is then not
// waited for; plink ends with the process.
class ExitDeadline {
public:
    // What an exit forced at its deadline ends the process with: it did not
    // end the ordinary way. One forced by a repeated signal ends with 128 +
    // the signal's number, as the signal would have.
    static constexpr int kForcedExitStatus = EXIT_FAILURE;

    // What forced the exit: 0 for the deadline, else the repeated signal.
    using Forced = std::function<void(int signal)>;

    ExitDeadline();
    ~ExitDeadline();
    ExitDeadline(const ExitDeadline&) = delete;
    ExitDeadline& operator=(const ExitDeadline&) = delete;

    // Starts the count once; a later call keeps the first deadline. At the
    // deadline, or when a signal number arrives on `repeatedSignals` (the
    // read end of a pipe, as platform::TakeOverRepeatedSignals gives; -1:
    // none), `forced` runs on the deadline's own thread (an ordinary thread,
    // not a signal handler; it must not wait on what the exit waits for),
    // then the process ends.
    void Arm(std::chrono::steady_clock::duration within, Forced forced = {}, int repeatedSignals = -1);
    // The exit finished: the process ends the ordinary way.
    void Disarm();

private:
    // Waits for the deadline, a repeated signal or the disarming; the
    // signal's number, 0 at the deadline, -1 when disarmed.
    int AwaitCause(std::chrono::steady_clock::time_point deadline, int repeatedSignals) const;

    std::mutex lock_;
    bool armed_ = false;
    int disarmRead_ = -1;
    int disarmWrite_ = -1;
    std::thread watch_;
};
