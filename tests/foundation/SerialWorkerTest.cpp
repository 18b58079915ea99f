#include "SerialWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

// Tasks posted from several threads run one after the other, each poster's
// in the order it posted them.
TEST(SerialWorker, RunsTasksOneAtATimeInPostingOrder)
{
    constexpr int kPosters = 4;
    constexpr int kTasks = 200;
    std::vector<std::vector<int>> seen(kPosters);
    std::atomic<int> running{0};
    bool overlapped = false;
    {
        SerialWorker worker;
        ASSERT_TRUE(worker.Start());
        std::vector<std::thread> posters;
        for (int poster = 0; poster < kPosters; ++poster)
            posters.emplace_back([&, poster] {
                for (int task = 0; task < kTasks; ++task)
                    worker.Post([&, poster, task] {
                        overlapped |= running.fetch_add(1) != 0;
                        seen[size_t(poster)].push_back(task);
                        running.fetch_sub(1);
                    });
            });
        for (std::thread& poster : posters)
            poster.join();
        worker.Join(SerialWorker::kFinishBacklog);
    }
    EXPECT_FALSE(overlapped);
    for (const std::vector<int>& tasks : seen) {
        ASSERT_EQ(tasks.size(), size_t(kTasks));
        for (int task = 0; task < kTasks; ++task)
            EXPECT_EQ(tasks[size_t(task)], task);
    }
}

// A stop that drops the backlog waits for the task in progress only, and
// the worker takes nothing after it.
TEST(SerialWorker, DroppingTheBacklogEndsAfterTheTaskInProgress)
{
    SerialWorker worker;
    ASSERT_TRUE(worker.Start());
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    worker.Post([&] {
        started.set_value();
        released.wait();
        ++ran;
    });
    for (int i = 0; i < 10; ++i)
        worker.Post([&] { ++ran; });
    started.get_future().wait();
    worker.Stop(SerialWorker::kDropBacklog);
    EXPECT_FALSE(worker.Post([&] { ++ran; }));
    release.set_value();
    worker.Join(SerialWorker::kDropBacklog);
    EXPECT_EQ(ran, 1);
}
