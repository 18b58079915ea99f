#pragma once

#include <cstdint>

// Per-thread message queues in the manner of PostThreadMessage/GetMessage.
// A queue belongs to one thread id; posting to an id without a queue fails,
// so a thread creates its queue before it tells anyone its id, and messages
// posted after its queue is gone are lost without any other effect.
namespace platform {

using ThreadId = std::uint32_t;

inline constexpr unsigned int kQuitMessage = 0x0012;  // WM_QUIT

struct ThreadMessage {
    unsigned int message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The kernel's id of the calling thread (never 0).
ThreadId CurrentThreadId();

// Creates the calling thread's queue; a second call keeps the first queue.
void CreateThreadQueue();
// Drops the calling thread's queue and whatever is still queued in it.
void DestroyThreadQueue();

bool PostThreadMessage(ThreadId thread, unsigned int message, std::uintptr_t wParam,
                       std::intptr_t lParam);

// Waits for the next message of the calling thread's queue (creating the
// queue when missing). False when the message taken is kQuitMessage.
bool GetThreadMessage(ThreadMessage& out);
// Takes the next message without waiting; false when the queue is empty.
bool PeekThreadMessage(ThreadMessage& out);

// Owns the calling thread's queue for a scope: a message loop's body starts
// with one, so the queue dies with the loop.
class ThreadQueueScope {
public:
    ThreadQueueScope() { CreateThreadQueue(); }
    ~ThreadQueueScope() { DestroyThreadQueue(); }
    ThreadQueueScope(const ThreadQueueScope&) = delete;
    ThreadQueueScope& operator=(const ThreadQueueScope&) = delete;
};

} // namespace platform
