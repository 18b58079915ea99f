#pragma once

#include <QTimer>

#include <functional>

// How a window shows a storm of updates (a result list's rows, the log
// pane's lines): each update asks for a refresh, and the refresh runs at
// most once per interval (a repaint costs the UI thread a few milliseconds
// or more; updates arriving meanwhile wait at most the interval to be
// shown).
class CoalescedRefresh {
public:
    static constexpr int kIntervalMs = 100;

    explicit CoalescedRefresh(std::function<void()> refresh);

    // Refreshes at once; a pending refresh is dropped.
    void Now();
    // Refreshes when the interval ends, unless one is pending already.
    void Schedule();

private:
    std::function<void()> refresh_;
    QTimer timer_;
};
