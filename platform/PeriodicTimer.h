#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

namespace platform {

// A periodic timer on a thread of its own that sleeps to steady_clock
// deadlines, in place of a multimedia timer event. Missed periods are
// skipped rather than fired in a burst.
class PeriodicTimer {
public:
    // Gets a stop token: once a stop is requested the tick must not touch
    // its owner again (the owner may be gone when the stop came from inside
    // the tick).
    using Tick = std::function<void(const std::stop_token&)>;

    PeriodicTimer() = default;
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;
    ~PeriodicTimer() { Stop(); }

    // The first tick comes one period after Start. False when already
    // started, for a period under 1 ms, or when no thread can be made.
    bool Start(std::chrono::milliseconds period, Tick tick);

    // After Stop returns no tick begins; a tick in progress on another thread
    // is waited for. Called from inside the tick it does not wait.
    void Stop();

private:
    std::jthread thread_;
};

} // namespace platform
