#pragma once

#include "SignIn.h"
#include "WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// One long-lived thread that runs the tasks posted to it, one after the
// other in the order they came. A task carries its inputs as values; what
// it reports goes out by a posted message. Once stopped it takes no task:
// Stop(kDropBacklog) also throws away what is still queued (a closing
// window does not wait for old work), Stop(kFinishBacklog) lets it run.
//
// A task belongs to the sign-in of the thread that posted it: it runs under
// that sign-in (its connections work for it alone) and is counted as its
// work until it has run. A task posted with a name is a write the user
// asked for: once its sign-in has ended it is dropped unrun, and the
// sign-in's end names it.
class SerialWorker {
public:
    enum Backlog { kFinishBacklog, kDropBacklog };

    SerialWorker() = default;
    // Stops, dropping the backlog, and waits for the task in progress.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    bool Start();
    // False, and the task dropped, when the worker is not running. `write`
    // names a write (program code page).
    bool Post(std::function<void()> task, std::string write = {});
    void Stop(Backlog backlog);
    // Stops as asked and waits for the thread to end.
    void Join(Backlog backlog);

private:
    struct Task {
        std::function<void()> body;
        SignInWork work;
    };

    void Run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool accepting_ = false;
    bool stopping_ = false;
    CWorkerThread thread_;
};
