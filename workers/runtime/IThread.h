#pragma once

#include "IRunable.h"
#include "WinTypes.h"

// One thread with a thread-message queue. Calling order: Start once, any
// number of PostMsg / IsRunning / GetThreadId / RequestStop, then Join, then
// Release (or Start again after Join). PostMsg may come from any thread.
class IThread {
public:
    // Frees the object without stopping or joining the thread.
    virtual void Release() = 0;
    // Does nothing while a thread is held (started, not yet joined). Returns
    // once the thread exists and its queue is ready for messages.
    virtual void Start(IRunable* body, int index, int param1, int param2) = 0;
    // False when there is no thread or it has already ended.
    virtual bool PostMsg(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // What Run returned; 0 before, and after a Run that threw.
    virtual int GetResult() = 0;
    virtual bool IsRunning() = 0;
    // 0 when there is no thread.
    virtual DWORD GetThreadId() = 0;
    // The body's Stop(index), on the calling thread.
    virtual void RequestStop() = 0;
    // WAIT_OBJECT_0 or WAIT_TIMEOUT; 0 without waiting when there is no
    // thread or when called on the runner's own thread. The runner is idle
    // afterwards; a thread that did not end goes on detached.
    virtual DWORD Join(DWORD timeoutMs) = 0;

protected:
    IThread() = default;
    IThread(const IThread&) = default;
    IThread& operator=(const IThread&) = default;
    ~IThread() = default;
};

// Null when allocation fails.
IThread* CreateRunner();
