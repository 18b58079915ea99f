#pragma once

#include <sys/types.h>

#include <string>

// A regular file in a folder of the program's, opened without following a
// symbolic link and without waiting for the other end of a FIFO: whatever
// else lies under that name (a link, a FIFO, a folder, a device) is not
// opened, or closed again at once. Closed when it goes.
class RegularFile {
public:
    // `flags` as for open(2); O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC are added.
    RegularFile(const std::string& path, int flags, mode_t mode = 0);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // When not open: something other than a regular file lies there.
    bool IsOtherKind() const { return otherKind_; }
    // When not open and not another kind: the errno of the failure.
    int Error() const { return error_; }

private:
    int fd_ = -1;
    bool otherKind_ = false;
    int error_ = 0;
};

// A small regular file's bytes, read as RegularFile opens it.
struct SmallFile {
    enum class Status { Read, Missing, OtherKind, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::string text;  // when Read
    int error = 0;     // when Unreadable: the errno
};
SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes);
