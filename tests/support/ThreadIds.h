#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>

// The ids of this process's threads that run now, from /proc/self/task.
std::set<pid_t> ThreadIdsOfThisProcess();

// The threads not among `before` that still run after up to `limit`: those
// a test left behind when `before` was taken ahead of what it started. The
// wait is for threads just joined, which the kernel may list a moment
// longer.
std::set<pid_t> ThreadsLeftSince(const std::set<pid_t>& before,
                                 std::chrono::milliseconds limit = std::chrono::seconds(5));
