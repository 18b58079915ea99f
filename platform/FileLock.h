#pragma once

#include <chrono>

namespace platform {

// Takes an exclusive flock on the open file `fd`, waiting at most `limit`.
// The lock belongs to this open of the file: every other open waits for it,
// in this process or another, and the kernel releases it when its holder
// dies. Returns false when the time ran out (the file is then not locked).
bool LockFile(int fd, std::chrono::milliseconds limit);

} // namespace platform
