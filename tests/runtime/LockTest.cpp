/*
 * Tests the reentrant critical section and its scope guard with a helper that tries the lock from
 * a second thread.
 */
#include "Lock.h"
#include "Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// Returns TryLock's result on a new thread, zero when another thread holds the lock. On success it
// unlocks at once, so the caller's lock state is unchanged.
DWORD TryLockOnAnotherThread(LOCK_QV::ILock& lock)
{
    std::atomic<DWORD> result{0};
    platform::Thread other;
    EXPECT_TRUE(other.Start([&] {
        result = lock.TryLock();
        if (result)
            lock.Unlock();
    }));
    other.Join(INFINITE);
    return result;
}

TEST(CriticalSection, IsReentrantForItsHolderOnly)
{
    LOCK_QV::CCriticalSection section;
    section.Lock();
    // A successful TryLock returns the calling thread's id.
    EXPECT_EQ(section.TryLock(), platform::CurrentThreadId());  // the holder may enter again
    EXPECT_EQ(TryLockOnAnotherThread(section), 0u);
    section.Unlock();
    // Two Lock calls need two Unlock calls before another thread can enter.
    EXPECT_EQ(TryLockOnAnotherThread(section), 0u);  // still held once
    section.Unlock();
    EXPECT_NE(TryLockOnAnotherThread(section), 0u);
}

TEST(AutoLock, ReleasesWhenAnExceptionLeavesTheScope)
{
    LOCK_QV::CCriticalSection section;
    try {
        CAutoLock hold(&section);
        EXPECT_EQ(TryLockOnAnotherThread(section), 0u);
        throw std::runtime_error("database error");
    } catch (const std::runtime_error&) {
    }
    // The throw left the scope, so CAutoLock's destructor must have released the section.
    EXPECT_NE(TryLockOnAnotherThread(section), 0u);
}

} // namespace
