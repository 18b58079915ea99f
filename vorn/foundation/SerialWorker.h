#pragma once

#include "WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// One long-lived thread that runs the tasks posted to it, one after the
// other in the order they came. A task carries its inputs as values; what
// it reports goes out by a posted message. Once stopped it takes no task:
// Stop(kDropBacklog) also throws away what is still queued (a closing
// window does not wait for old work), Stop(kFinishBacklog) lets it run.
class SerialWorker {
public:
    enum Backlog { kFinishBacklog, kDropBacklog };

    SerialWorker() = default;
    // Stops, dropping the backlog, and waits for the task in progress.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    bool Start();
    // False, and the task dropped, when the worker is not running.
    bool Post(std::function<void()> task);
    void Stop(Backlog backlog);
    // Stops as asked and waits for the thread to end.
    void Join(Backlog backlog);

private:
    void Run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool accepting_ = false;
    bool stopping_ = false;
    CWorkerThread thread_;
};
