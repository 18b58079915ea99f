#include "ThreadCloser.h"

#include "SerialWorker.h"

#include <future>

namespace closer {
namespace {

// Joins one after the other: a thread still waiting on a dead connection
// only delays the joins behind it, never a window. At the process's end it
// joins what is still handed over rather than leave threads running.
class CloserThread {
public:
    CloserThread() { worker_.Start(); }
    ~CloserThread() { worker_.Join(SerialWorker::kFinishBacklog); }
    CloserThread(const CloserThread&) = delete;
    CloserThread& operator=(const CloserThread&) = delete;

    SerialWorker& Worker() { return worker_; }

private:
    SerialWorker worker_;
};

SerialWorker& Closer()
{
    static CloserThread closer;
    return closer.Worker();
}

} // namespace

void JoinLater(std::unique_ptr<platform::Thread> thread)
{
    if (!thread)
        return;
    std::shared_ptr<platform::Thread> handed = std::move(thread);
    if (!Closer().Post([handed] { handed->Join(INFINITE); }))
        handed->Join(INFINITE);  // no closer thread: the caller waits, as before
}

void JoinHandedThreads()
{
    std::promise<void> joined;
    if (Closer().Post([&joined] { joined.set_value(); }))
        joined.get_future().wait();
}

} // namespace closer
