/*
 * Tests per-thread message queues. A thread has a queue only while a ThreadQueueScope lives on it:
 * PostThreadMessage to its id succeeds only then, GetThreadMessage waits and returns false at
 * WM_QUIT, and PeekThreadMessage takes a message without waiting. LoopThread runs such a loop on a
 * thread of its own and keeps what arrives, and Quit ends that loop.
 */
#include "MessageLayer.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

using platform::ThreadMessage;

// A long-lived message loop in the manner of the main frame's threads.
class LoopThread {
public:
    // The constructor waits for the id, which is set only after the scope exists, so the caller
    // cannot post before the queue is there. started is captured by reference and stays valid,
    // because id.get() returns only after set_value.
    LoopThread()
    {
        std::promise<platform::ThreadId> started;
        auto id = started.get_future();
        thread_ = std::thread([this, &started] {
            platform::ThreadQueueScope queue;
            started.set_value(platform::CurrentThreadId());
            ThreadMessage message;
            while (platform::GetThreadMessage(message))
                seen_.push_back(message);
        });
        id_ = id.get();
    }
    // Quits and joins only if Quit has not already done so.
    ~LoopThread()
    {
        if (thread_.joinable()) {
            PostThreadMessage(id_, WM_QUIT, 0, 0);
            thread_.join();
        }
    }
    std::vector<ThreadMessage> Quit()
    {
        // WM_QUIT is queued behind every earlier post, so the loop handles those first; seen_ is
        // read only after the join.
        PostThreadMessage(id_, WM_QUIT, 0, 0);
        thread_.join();
        return seen_;
    }
    platform::ThreadId Id() const { return id_; }

private:
    std::thread thread_;
    platform::ThreadId id_ = 0;
    std::vector<ThreadMessage> seen_;
};

TEST(ThreadMessages, ArriveInOrderAndQuitEndsTheLoopAfterThem)
{
    LoopThread loop;
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(PostThreadMessage(loop.Id(), WM_LOAD_DEPARTMENT_USERS, WPARAM(i), LPARAM(-i)));
    auto seen = loop.Quit();
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].message, WM_LOAD_DEPARTMENT_USERS);
        EXPECT_EQ(seen[i].wParam, WPARAM(i + 1));
        EXPECT_EQ(seen[i].lParam, LPARAM(-i - 1));
    }
}

// Once the loop thread's scope has ended, posting to its id fails.
TEST(ThreadMessages, PostedAfterTheThreadEndedAreLost)
{
    LoopThread loop;
    platform::ThreadId id = loop.Id();
    loop.Quit();
    EXPECT_FALSE(PostThreadMessage(id, WM_SHOW_LOG_LINE, 0, 0));
}

// This thread never made a ThreadQueueScope, so its id is nonzero but a post to it is refused, and
// a peek on another thread without a queue finds nothing.
TEST(ThreadMessages, ThreadWithoutQueueRefusesAndPeekFindsNothing)
{
    platform::ThreadId id = 0;
    std::thread([&] { id = platform::CurrentThreadId(); }).join();
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(PostThreadMessage(id, WM_SHOW_LOG_LINE, 0, 0));
    ThreadMessage message;
    std::thread([&] { EXPECT_FALSE(platform::PeekThreadMessage(message)); }).join();
}

// The test thread's own queue: a peek takes the one queued message and then finds the queue empty.
TEST(ThreadMessages, PeekTakesQueuedMessagesWithoutWaiting)
{
    platform::ThreadQueueScope queue;
    ASSERT_TRUE(PostThreadMessage(platform::CurrentThreadId(), WM_SAVE_LEVEL, 2, 0));
    ThreadMessage message;
    ASSERT_TRUE(platform::PeekThreadMessage(message));
    EXPECT_EQ(message.message, WM_SAVE_LEVEL);
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_FALSE(platform::PeekThreadMessage(message));
}

} // namespace
