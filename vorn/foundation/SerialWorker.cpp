/*
 * Runs posted tasks one at a time on one thread. Post queues each task under lock_ with a
 * SignInWork counted for the posting thread's sign-in. Run takes the tasks in order and runs each
 * one under that sign-in. Stop ends acceptance and wakes Run.
 */
#include "SerialWorker.h"

#include <optional>

SerialWorker::~SerialWorker()
{
    Join(kDropBacklog);
}

bool SerialWorker::Start()
{
    {
        std::lock_guard guard(lock_);
        // A second Start while accepting returns true without starting another thread.
        if (accepting_)
            return true;
        accepting_ = true;
        stopping_ = false;
    }
    if (thread_.Start(&SerialWorker::Run, this))
        return true;
    std::lock_guard guard(lock_);
    accepting_ = false;
    return false;
}

bool SerialWorker::Post(std::function<void()> task, std::string write)
{
    {
        std::lock_guard guard(lock_);
        if (!accepting_)
            return false;
        tasks_.push_back({std::move(task), SignInWork(std::move(write))});
    }
    wake_.notify_one();
    return true;
}

void SerialWorker::Stop(Backlog backlog)
{
    std::deque<Task> dropped;
    {
        std::lock_guard guard(lock_);
        accepting_ = false;
        stopping_ = true;
        if (backlog == kDropBacklog)
            dropped.swap(tasks_);
    }
    wake_.notify_one();
    // `dropped` dies here, outside the lock: a task's values may be large.
}

void SerialWorker::Join(Backlog backlog)
{
    Stop(backlog);
    thread_.Join(INFINITE);
}

void SerialWorker::Run()
{
    for (;;) {
        std::optional<Task> task;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !tasks_.empty(); });
            // The queue is empty only once stopping_ is set. With kFinishBacklog, queued tasks run
            // before this return.
            if (tasks_.empty())
                return;
            task.emplace(std::move(tasks_.front()));
            tasks_.pop_front();
        }
        // A named write whose sign-in has ended is skipped. Its SignInWork is destroyed with
        // `task` when the loop goes round, and that ends its count.
        if (!task->work.Start())
            continue;
        const SignInScope scope(task->work.SignIn());
        task->body();
    }
}
