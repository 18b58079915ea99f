/*
 * Keeps one message queue per kernel thread id in a process-wide registry guarded by its own
 * mutex, and each queue has its own mutex and condition variable. PostThreadMessage looks the
 * queue up and appends, waking one waiter. GetThreadMessage blocks on the caller's queue, creating
 * it when missing, while PeekThreadMessage only takes what is already there and creates nothing.
 * Queues are held by shared_ptr, so a poster that found a queue just before DestroyThreadQueue
 * erased it appends into a queue no thread reads.
 */
#include "ThreadQueue.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<ThreadMessage> messages;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<ThreadId, std::shared_ptr<Queue>> queues;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // outlives threads still running at exit
    return *registry;
}

std::shared_ptr<Queue> FindQueue(ThreadId thread)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto found = registry.queues.find(thread);
    return found == registry.queues.end() ? nullptr : found->second;
}

std::shared_ptr<Queue> OwnQueue()
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // operator[] inserts an empty slot for a new id, filled just below; an existing queue is kept,
    // so a second create changes nothing.
    auto& slot = registry.queues[CurrentThreadId()];
    if (!slot)
        slot = std::make_shared<Queue>();
    return slot;
}

} // namespace

ThreadId CurrentThreadId()
{
    // The gettid syscall is made once per thread; later calls return the cached value.
    static thread_local const ThreadId id = static_cast<ThreadId>(::syscall(SYS_gettid));
    return id;
}

void CreateThreadQueue()
{
    OwnQueue();
}

void DestroyThreadQueue()
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.queues.erase(CurrentThreadId());
}

bool PostThreadMessage(ThreadId thread, unsigned int message, std::uintptr_t wParam,
                       std::intptr_t lParam)
{
    std::shared_ptr<Queue> queue = FindQueue(thread);
    if (!queue)
        return false;
    {
        std::lock_guard guard(queue->lock);
        queue->messages.push_back({message, wParam, lParam});
    }
    // Notified after the queue's lock is released, so the woken reader does not block on it again.
    queue->arrived.notify_one();
    return true;
}

bool GetThreadMessage(ThreadMessage& out)
{
    std::shared_ptr<Queue> queue = OwnQueue();
    std::unique_lock guard(queue->lock);
    queue->arrived.wait(guard, [&] { return !queue->messages.empty(); });
    out = queue->messages.front();
    queue->messages.pop_front();
    // The quit message is removed like any other; the false result only tells the loop to stop.
    return out.message != kQuitMessage;
}

bool PeekThreadMessage(ThreadMessage& out)
{
    std::shared_ptr<Queue> queue = FindQueue(CurrentThreadId());
    if (!queue)
        return false;
    std::lock_guard guard(queue->lock);
    if (queue->messages.empty())
        return false;
    out = queue->messages.front();
    queue->messages.pop_front();
    return true;
}

} // namespace platform
