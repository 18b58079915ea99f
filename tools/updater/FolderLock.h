#pragma once

#include "RegularFile.h"

#include <chrono>
#include <string>

// Only one updater works in a program folder at a time: each holds an
// exclusive flock on the folder's lock file for its whole run. The file
// itself stays; removing it would let two updaters lock two files.
class FolderLock {
public:
    // Waits for the lock until `deadline`.
    FolderLock(const std::string& folder, std::chrono::steady_clock::time_point deadline);

    // Empty while the lock is held, else why it is not.
    const std::string& Failure() const { return failure_; }

private:
    RegularFile file_;
    std::string failure_;
};
