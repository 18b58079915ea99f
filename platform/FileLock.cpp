/*
 * Polls a non-blocking flock until it succeeds, fails for another reason, or the deadline passes.
 */
#include "FileLock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace platform {

bool LockFile(int fd, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        // Pauses grow 50, 100, ..., 3200 µs, then stay at 5000 µs; a limit of 0 still tries once.
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

} // namespace platform
