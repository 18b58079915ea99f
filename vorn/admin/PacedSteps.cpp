/*
 * Add queues a step and schedules it. scheduled_ keeps a single zero-delay timer pending, and each
 * slice runs steps until the budget passes, then reschedules while any remain.
 */
#include "PacedSteps.h"

#include <QTimer>

void PacedSteps::Add(std::function<void()> step)
{
    steps_.push_back(std::move(step));
    Schedule();
}

void PacedSteps::Schedule()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, context_, [this] { RunSlice(); });
}

void PacedSteps::RunSlice()
{
    scheduled_ = false;
    const auto end = std::chrono::steady_clock::now() + budget_;
    while (!steps_.empty() && std::chrono::steady_clock::now() < end) {
        std::function<void()> step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }
    if (!steps_.empty())
        Schedule();
}
