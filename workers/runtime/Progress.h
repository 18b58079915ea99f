#pragma once

#include "WinTypes.h"

#include <atomic>
#include <memory>

// When a piece of work last got an answer from a server: a watchdog ends
// work that got none for its bound, not work that is merely long. Marks
// form a chain: an answer counts for the work that asked and for every
// piece of work it belongs to (a page fetch for its page check, the check
// for its keyword job, the job for its run).
class CProgressMark {
public:
    // Starts the clock now.
    explicit CProgressMark(std::shared_ptr<CProgressMark> parent = {});
    CProgressMark(const CProgressMark&) = delete;
    CProgressMark& operator=(const CProgressMark&) = delete;

    // An answer came: this mark and those it belongs to move to now.
    void Mark();
    // Starts this mark's clock again at `now`, leaving the chain alone.
    void Restart(DWORD now) { last_ = now; }
    // Milliseconds since the last answer, or since the start; 0 when an
    // answer came after `now` was read.
    DWORD SilentFor(DWORD now) const;

private:
    const std::shared_ptr<CProgressMark> parent_;
    std::atomic<DWORD> last_;
};

// The mark the calling thread reports to; null when it reports to none.
// A runner's thread takes the mark of the thread that started it, unless
// the starter names another (CSlotRunner gives each runner its own).
std::shared_ptr<CProgressMark> CurrentProgress();
// An answer came on the calling thread.
void MarkProgress();

// Makes `mark` the calling thread's mark for the scope's lifetime.
class CProgressScope {
public:
    explicit CProgressScope(std::shared_ptr<CProgressMark> mark);
    ~CProgressScope();
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;

private:
    std::shared_ptr<CProgressMark> previous_;
};
