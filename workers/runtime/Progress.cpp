/*
 * Each thread has a current mark, set by CProgressScope and restored when it ends; MarkProgress
 * moves that mark and its parents.
 */
#include "Progress.h"

#include "TickCount.h"

#include <cstdint>
#include <utility>

namespace {

thread_local std::shared_ptr<CProgressMark> currentMark;

} // namespace

CProgressMark::CProgressMark(std::shared_ptr<CProgressMark> parent)
    : parent_(std::move(parent)), last_(platform::GetTickCount())
{
}

void CProgressMark::Mark()
{
    const DWORD now = platform::GetTickCount();
    for (CProgressMark* mark = this; mark; mark = mark->parent_.get())
        mark->last_ = now;
}

DWORD CProgressMark::SilentFor(DWORD now) const
{
    // Unsigned subtraction survives the tick counter wrapping. A mark set after `now` gives a
    // negative int32: now 1000 and last 1005 give -5, so 0.
    const DWORD since = now - last_;
    return static_cast<std::int32_t>(since) < 0 ? 0 : since;
}

std::shared_ptr<CProgressMark> CurrentProgress() { return currentMark; }

void MarkProgress()
{
    if (currentMark)
        currentMark->Mark();
}

CProgressScope::CProgressScope(std::shared_ptr<CProgressMark> mark) : previous_(std::exchange(currentMark, std::move(mark)))
{
}

CProgressScope::~CProgressScope() { currentMark = std::move(previous_); }
