#pragma once

#include "WinTypes.h"

#include <condition_variable>
#include <mutex>

namespace platform {

// A Windows-style event. An auto-reset event lets exactly one waiter through
// per Set and falls back to unsignalled; a manual-reset one stays signalled
// until Reset, releasing every waiter.
class Event {
public:
    enum class Mode { AutoReset, ManualReset };

    explicit Event(Mode mode, bool signalled = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();

    // WAIT_OBJECT_0 when signalled within timeoutMs (INFINITE: no limit),
    // WAIT_TIMEOUT otherwise. A wait of 0 only tests.
    DWORD Wait(DWORD timeoutMs);

private:
    const Mode mode_;
    bool signalled_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

} // namespace platform
