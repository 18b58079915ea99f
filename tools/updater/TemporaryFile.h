#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// A new file of the updater's own in a folder, under a fresh unique name
// that nobody can have planted there: it is created with O_EXCL and
// O_NOFOLLOW, so neither a file nor a symbolic link of that name is ever
// opened. It goes again unless it was installed.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& folder);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // False when it could not be created (errno tells why), and once complete.
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    bool Write(std::string_view bytes);

    // Gives it `mode`, writes it to disk and closes it. False on failure
    // (errno tells why).
    bool Complete(mode_t mode);
    // Renames it, complete, over `target`, a name in the same folder, and
    // writes the folder to disk. False on failure (errno tells why).
    bool InstallAs(const std::string& target);

private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
    bool installed_ = false;
};

// Replaces the file at `path` with one holding `text`, in one step, on disk
// when it returns. False when it cannot (errno tells why); the old file then
// stays.
bool ReplaceFile(const std::string& path, std::string_view text, mode_t mode);

// Removes the temporary files an updater that was killed left in `folder`.
// Only while holding the folder's lock: a running updater's files are in use.
void RemoveLeftTemporaryFiles(const std::string& folder);
