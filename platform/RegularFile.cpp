/*
 * Opens a path only when it names a regular file, and reads a small one whole. The constructor
 * adds no-follow, non-blocking and close-on-exec flags to the caller's flags, then checks the
 * opened descriptor with fstat and closes it again when it is not regular. ReadSmallFile maps that
 * state, and its own size check and single read, to a status.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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
    // A FIFO or device that did open is found here, marked as another kind and closed below.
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

SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes)
{
    const RegularFile file(path, O_RDONLY);
    if (!file.IsOpen() && file.Error() == ENOENT)
        return {SmallFile::Status::Missing, "", 0};
    if (file.IsOtherKind())
        return {SmallFile::Status::OtherKind, "", 0};
    if (!file.IsOpen())
        return {SmallFile::Status::Unreadable, "", file.Error()};
    struct stat info {};
    if (fstat(file.Fd(), &info) != 0)
        return {SmallFile::Status::Unreadable, "", errno};
    // A file larger than maxBytes is refused before any read; the buffer holds maxBytes, so one
    // read takes at most that many bytes, and the string is then cut to the count read returned.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return {SmallFile::Status::TooLarge, "", 0};
    std::string text(maxBytes, '\0');
    const ssize_t bytes = read(file.Fd(), text.data(), text.size());
    if (bytes < 0)
        return {SmallFile::Status::Unreadable, "", errno};
    text.resize(static_cast<std::size_t>(bytes));
    return {SmallFile::Status::Read, std::move(text), 0};
}
