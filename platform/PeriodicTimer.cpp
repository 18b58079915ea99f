/*
 * Runs the tick on a jthread sleeping to absolute deadlines; Stop wakes it through its stop token.
 */
#include "PeriodicTimer.h"

#include <condition_variable>
#include <mutex>
#include <system_error>

namespace platform {

bool PeriodicTimer::Start(std::chrono::milliseconds period, Tick tick)
{
    if (thread_.joinable() || period <= std::chrono::milliseconds::zero())
        return false;
    try {
        thread_ = std::jthread([period, tick = std::move(tick)](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any sleeper;
            std::unique_lock lock(mutex);
            auto deadline = std::chrono::steady_clock::now() + period;
            for (;;) {
                // The predicate never holds, so the wait ends only at the deadline or on a stop
                // request.
                sleeper.wait_until(lock, stop, deadline, [] { return false; });
                if (stop.stop_requested())
                    return;
                tick(stop);
                if (stop.stop_requested())
                    return;
                deadline += period;
                const auto now = std::chrono::steady_clock::now();
                // With 100 ms periods and a tick ending 250 ms after its deadline D, the next
                // deadline becomes D+300.
                while (deadline <= now)
                    deadline += period;
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PeriodicTimer::Stop()
{
    if (!thread_.joinable())
        return;
    thread_.request_stop();
    // Joining its own thread from inside the tick would deadlock, so it is detached instead.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

} // namespace platform
