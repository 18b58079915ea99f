/*
 * Implements the re-entrant critical section on a std::recursive_mutex, recording the holder's
 * thread id beside it, together with the scope guard that locks in its constructor and unlocks in
 * its destructor.
 */
#include "Lock.h"

#include "ThreadQueue.h"

namespace LOCK_QV {

void CCriticalSection::Lock()
{
    section_.lock();
    owner_ = platform::CurrentThreadId();
}

void CCriticalSection::Unlock()
{
    owner_ = 0;
    section_.unlock();
}

DWORD CCriticalSection::TryLock()
{
    if (!section_.try_lock())
        return 0;
    const DWORD self = platform::CurrentThreadId();
    owner_ = self;
    return self;
}

} // namespace LOCK_QV

CAutoLock::CAutoLock(LOCK_QV::ILock* lock) : lock_(lock) { lock_->Lock(); }

CAutoLock::~CAutoLock() { lock_->Unlock(); }
