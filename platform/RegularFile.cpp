#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

RegularFile::RegularFile(const std::string& path, int flags, mode_t mode)
{
    fd_ = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd_ < 0) {
        // What open says of a symbolic link, a folder opened for writing,
        // and a FIFO or socket that has no reader.
        otherKind_ = errno == ELOOP || errno == EISDIR || errno == ENXIO;
        error_ = errno;
        return;
    }
    struct stat info {};
    if (fstat(fd_, &info) != 0)
        error_ = errno;
    else if (!S_ISREG(info.st_mode))
        otherKind_ = true;
    else
        return;
    close(fd_);
    fd_ = -1;
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        close(fd_);
}
