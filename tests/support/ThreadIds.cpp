/*
 * Lists this process's threads from the entries of /proc/self/task, and polls every 10 ms until
 * the threads started since a snapshot have gone or a deadline passes.
 */
#include "ThreadIds.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::set<pid_t> StartedSince(const std::set<pid_t>& before)
{
    const std::set<pid_t> now = ThreadIdsOfThisProcess();
    std::set<pid_t> started;
    // std::set keeps both sides sorted, as set_difference requires; the result is the ids in `now`
    // but not in `before`.
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::inserter(started, started.end()));
    return started;
}

} // namespace

std::set<pid_t> ThreadIdsOfThisProcess()
{
    std::set<pid_t> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(static_cast<pid_t>(std::stol(task.path().filename().string())));
    return ids;
}

std::set<pid_t> ThreadsLeftSince(const std::set<pid_t>& before, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::set<pid_t> left = StartedSince(before);
    // Returns at once when nothing is left; past the deadline it returns whatever still runs, so
    // only an empty result means every thread ended.
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        left = StartedSince(before);
    }
    return left;
}
