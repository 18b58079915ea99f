#pragma once

#include "WinTypes.h"

#include <atomic>
#include <mutex>

namespace LOCK_QV {

class ILock {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Nonzero (the caller's thread id) when the lock was taken.
    virtual DWORD TryLock() = 0;

protected:
    ILock() = default;
    ILock(const ILock&) = default;
    ILock& operator=(const ILock&) = default;
    ~ILock() = default;
};

// A critical section: re-entrant for the thread that holds it, so a guarded
// operation may call another guarded operation of the same object. Always a
// member of the object it guards.
class CCriticalSection final : public ILock {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    ~CCriticalSection() = default;

    void Lock() override;
    void Unlock() override;
    DWORD TryLock() override;

private:
    std::recursive_mutex section_;
    // The holder's thread id, 0 when free; kept for a debugger's eyes only.
    std::atomic<DWORD> owner_{0};
};

} // namespace LOCK_QV

// Holds a lock for one scope, so that an exception (a database error) always
// releases it.
class CAutoLock {
public:
    explicit CAutoLock(LOCK_QV::ILock* lock);
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    ~CAutoLock();

private:
    LOCK_QV::ILock* lock_;
};
