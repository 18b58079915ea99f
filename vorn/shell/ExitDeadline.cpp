#include "ExitDeadline.h"

void ExitDeadline::Arm(std::chrono::steady_clock::duration within, std::function<void()> forced)
{
    std::lock_guard guard(lock_);
    if (armed_ || watch_.joinable())
        return;
    armed_ = true;
    const auto deadline = std::chrono::steady_clock::now() + within;
    watch_ = std::thread([this, deadline, forced = std::move(forced)] {
        {
            std::unique_lock waiting(lock_);
            if (disarmed_.wait_until(waiting, deadline, [this] { return !armed_; }))
                return;
        }
        if (forced)
            forced();
        std::_Exit(kForcedExitStatus);
    });
}

void ExitDeadline::Disarm()
{
    {
        std::lock_guard guard(lock_);
        armed_ = false;
    }
    disarmed_.notify_all();
    if (watch_.joinable())
        watch_.join();
}
