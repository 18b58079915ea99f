#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts `program` (an absolute path, not searched) with `argv` (argv[0]
// included) and our environment, in a session of its own, and lets it go:
// nothing waits for it and it is not ended when this process ends, so it
// can replace this program and start it again. It reads and writes
// /dev/null and inherits no descriptor of ours. Returns 0, or the error
// number when it could not be started (EINVAL for a relative path or an
// empty argv, ENOENT for a missing program).
int StartDetached(const std::string& program, const std::vector<std::string>& argv);

} // namespace platform
