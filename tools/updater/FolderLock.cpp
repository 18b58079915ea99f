#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

} // namespace

FolderLock::FolderLock(const std::string& folder, std::chrono::steady_clock::time_point deadline)
{
    fd_ = open((folder + "/.Novarel.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        failure_ = std::string("cannot lock the program folder: ") + std::strerror(errno);
        return;
    }
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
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

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        close(fd_);
}
