#pragma once

#include <QObject>

#include <chrono>
#include <deque>
#include <functional>

// Work the UI thread does in slices: steps run in order, as many as fit in
// the budget, and the rest wait for the next turn of the event loop, so
// painting and input get their turn between slices however much arrives at
// once. Steps are small (a few hundred rows each).
class PacedSteps {
public:
    PacedSteps(QObject* context, std::chrono::milliseconds budget) : context_(context), budget_(budget) {}
    PacedSteps(const PacedSteps&) = delete;
    PacedSteps& operator=(const PacedSteps&) = delete;

    void Add(std::function<void()> step);
    // Drops the steps not run yet.
    void Clear() { steps_.clear(); }
    bool Empty() const { return steps_.empty(); }

private:
    void Schedule();
    void RunSlice();

    QObject* context_;
    const std::chrono::milliseconds budget_;
    std::deque<std::function<void()>> steps_;
    bool scheduled_ = false;
};
