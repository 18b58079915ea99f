/*
 * Single-shot timer that merges refresh requests; Now cancels it and refreshes directly.
 */
#include "CoalescedRefresh.h"

CoalescedRefresh::CoalescedRefresh(std::function<void()> refresh) : refresh_(std::move(refresh))
{
    timer_.setSingleShot(true);
    timer_.setInterval(kIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { refresh_(); });
}

void CoalescedRefresh::Now()
{
    timer_.stop();
    refresh_();
}

void CoalescedRefresh::Schedule()
{
    // A running timer is not restarted, so a steady stream of requests still refreshes every 100
    // ms.
    if (!timer_.isActive())
        timer_.start();
}
