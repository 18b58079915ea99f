/*
 * Takes an exclusive flock on the folder's lock file by trying LOCK_NB every 50 ms until it gets
 * the lock or the deadline passes. The lock lasts as long as file_ keeps its descriptor open. A
 * failure is stored as text in failure_ rather than thrown.
 */
#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

} // namespace

FolderLock::FolderLock(const std::string& folder, std::chrono::steady_clock::time_point deadline)
    : file_(folder + "/.Novarel.lock", O_RDWR | O_CREAT, 0600)
{
    if (!file_.IsOpen()) {
        failure_ = std::string("cannot lock the program folder: ") +
                   (file_.IsOtherKind() ? "its lock file is not a regular file" : std::strerror(file_.Error()));
        return;
    }
    while (flock(file_.Fd(), LOCK_EX | LOCK_NB) != 0) {
        // A busy lock or EINTR leads to another try, and any other error stops at once. The
        // deadline is checked only after a failed try, so at least one try is made even when the
        // deadline has passed.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            failure_ = std::string("cannot lock the program folder: ") + std::strerror(errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failure_ = "another updater kept the program folder busy";
            return;
        }
        std::this_thread::sleep_for(kRetryEvery);
    }
}
