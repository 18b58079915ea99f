#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The program is gone soon after the user asked it to end, whatever the
// network does: armed at the exit, it ends the process at its deadline
// unless the exit has finished by then. A thread still waiting on a dead
// tunnel (a connect, a statement's read) is then not waited for; plink ends
// with the process.
class ExitDeadline {
public:
    ExitDeadline() = default;
    ~ExitDeadline() { Disarm(); }
    ExitDeadline(const ExitDeadline&) = delete;
    ExitDeadline& operator=(const ExitDeadline&) = delete;

    // Starts the count once; a later call keeps the first deadline.
    void Arm(std::chrono::steady_clock::duration within);
    // The exit finished: the process ends the ordinary way.
    void Disarm();

private:
    std::mutex lock_;
    std::condition_variable disarmed_;
    bool armed_ = false;
    std::thread watch_;
};
