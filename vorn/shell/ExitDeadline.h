#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

// The program is gone soon after the user asked it to end, whatever the
// network does: armed at the exit, it ends the process at its deadline
// unless the exit has finished by then. A thread still waiting on a dead
// tunnel (a connect, a statement's read) is then not waited for; plink ends
// with the process.
class ExitDeadline {
public:
    // What a forced exit ends the process with: it did not end the ordinary
    // way.
    static constexpr int kForcedExitStatus = EXIT_FAILURE;

    ExitDeadline() = default;
    ~ExitDeadline() { Disarm(); }
    ExitDeadline(const ExitDeadline&) = delete;
    ExitDeadline& operator=(const ExitDeadline&) = delete;

    // Starts the count once; a later call keeps the first deadline. At the
    // deadline `forced` runs on the deadline's own thread (an ordinary
    // thread, not a signal handler; it must not wait on what the exit
    // waits for), then the process ends with kForcedExitStatus.
    void Arm(std::chrono::steady_clock::duration within, std::function<void()> forced = {});
    // The exit finished: the process ends the ordinary way.
    void Disarm();

private:
    std::mutex lock_;
    std::condition_variable disarmed_;
    bool armed_ = false;
    std::thread watch_;
};
