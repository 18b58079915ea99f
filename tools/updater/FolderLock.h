#pragma once

#include <chrono>
#include <string>

// Only one updater works in a program folder at a time: each holds an
// exclusive flock on the folder's lock file for its whole run. The file
// itself stays; removing it would let two updaters lock two files.
class FolderLock {
public:
    // Waits for the lock until `deadline`.
    FolderLock(const std::string& folder, std::chrono::steady_clock::time_point deadline);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Empty while the lock is held, else why it is not.
    const std::string& Failure() const { return failure_; }

private:
    int fd_ = -1;
    std::string failure_;
};
