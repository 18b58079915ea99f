/*
 * Measures how late a 10 ms precise timer fires on the UI thread. Each tick records how far it
 * arrived past the expected moment, then expects the next one 10 ms after itself. Print stops the
 * timer and reports the worst and 99th-percentile lateness.
 */
#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// The lateness of a 10 ms timer on the UI thread while it runs.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            // An early tick is clamped to zero, so it counts as on time.
            lateness_.push_back(std::max(0.0, Ms(now - expected_)));
            // The expectation restarts from this tick, so one long stall is recorded once and does
            // not carry over into later ticks.
            expected_ = now + std::chrono::milliseconds(10);
        });
        expected_ = Clock::now() + std::chrono::milliseconds(10);
        timer_.start(10);
    }
    void Print(const char* what)
    {
        timer_.stop();
        std::sort(lateness_.begin(), lateness_.end());
        const double worst = lateness_.empty() ? 0 : lateness_.back();
        // The index is floor((n-1)*0.99); with 200 ticks that is 197 of the sorted list.
        const double p99 = lateness_.empty() ? 0 : lateness_[size_t(double(lateness_.size() - 1) * 0.99)];
        std::printf("  %s: 10 ms UI timer lateness worst %.1f ms, 99th percentile %.1f ms (%zu ticks)\n", what,
                    worst, p99, lateness_.size());
    }

private:
    using Clock = std::chrono::steady_clock;
    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

    QTimer timer_;
    std::vector<double> lateness_;
    Clock::time_point expected_;
};
