#include "WorkerThread.h"

#include "ThreadCloser.h"
#include "ThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Holds a worker until the test lets it go.
class Gate {
public:
    void Open()
    {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait()
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

struct Adder {
    Gate gate;
    std::atomic<int> sum{0};
    void Add(int first, int second)
    {
        gate.Wait();
        sum = first + second;
    }
};

bool BecomesTrue(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(CWorkerThread, JoinOnAnIdleHolderReturnsAtOnce)
{
    CWorkerThread worker;
    EXPECT_EQ(worker.Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(worker.ThreadId(), 0u);
}

TEST(CWorkerThread, RunsTheMemberWithItsArgumentsAndJoins)
{
    Adder adder;
    adder.gate.Open();
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start(&Adder::Add, &adder, 2, 40));
    EXPECT_EQ(worker.Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(adder.sum, 42);
    EXPECT_EQ(worker.ThreadId(), 0u);
}

TEST(CWorkerThread, ZeroWaitOnARunningThreadTimesOutAndLetsItRunOn)
{
    static Adder adder;  // the thread outlives the holder's interest in it
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start(&Adder::Add, &adder, 1, 2));
    EXPECT_NE(worker.ThreadId(), 0u);
    EXPECT_EQ(worker.Join(0), WAIT_TIMEOUT);
    EXPECT_EQ(worker.ThreadId(), 0u);
    EXPECT_EQ(worker.Join(INFINITE), WAIT_OBJECT_0) << "the holder is idle again";
    adder.gate.Open();
    EXPECT_TRUE(BecomesTrue([] { return adder.sum == 3; }));
}

TEST(CWorkerThread, StartingAgainWhileAThreadIsHeldLetsTheOldOneRunOn)
{
    static Adder first;
    Adder second;
    second.gate.Open();
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start(&Adder::Add, &first, 10, 1));
    const DWORD firstId = worker.ThreadId();
    ASSERT_TRUE(worker.Start(&Adder::Add, &second, 20, 2));
    EXPECT_NE(worker.ThreadId(), firstId);
    EXPECT_EQ(worker.Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(second.sum, 22);
    first.gate.Open();
    EXPECT_TRUE(BecomesTrue([] { return first.sum == 11; }));
}

// A window that also implements an event interface: its loader is declared
// in a base class that is not the first one.
struct EventSink {
    virtual ~EventSink() = default;
    virtual void OnEvent() {}
};
struct Loader {
    virtual ~Loader() = default;
    void Load(int id, int)
    {
        seenAt = this;
        loadedId = id;
    }
    const Loader* seenAt = nullptr;
    int loadedId = 0;
};
struct MonitorWindow : EventSink, Loader {
};

TEST(CWorkerThread, StartMemberCallsTheBaseClassPartOfTheObject)
{
    MonitorWindow window;
    CWorkerThread worker;
    ASSERT_TRUE(worker.StartMember(&Loader::Load, &window, 7, 0));
    worker.Join(INFINITE);
    EXPECT_EQ(window.loadedId, 7);
    EXPECT_EQ(window.seenAt, static_cast<const Loader*>(&window));
    EXPECT_NE(static_cast<const void*>(window.seenAt), static_cast<const void*>(&window));
}

struct MessageLoop {
    std::vector<unsigned int> received;
    void Run(int, int)
    {
        platform::ThreadMessage msg;
        while (platform::GetThreadMessage(msg))
            received.push_back(msg.message);
    }
};

TEST(CWorkerThread, AMessagePostedRightAfterStartIsNotLost)
{
    MessageLoop loop;
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start(&MessageLoop::Run, &loop, 0, 0));
    EXPECT_TRUE(platform::PostThreadMessage(worker.ThreadId(), 30001, 0, 0));
    EXPECT_TRUE(platform::PostThreadMessage(worker.ThreadId(), platform::kQuitMessage, 0, 0));
    EXPECT_EQ(worker.Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(loop.received, std::vector<unsigned int>{30001});
}

// A holder that goes hands its thread over: it returns while the thread
// still waits, and the closer thread joins it once it ends.
TEST(CWorkerThread, JoinLaterLeavesTheJoinToTheCloserThread)
{
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> ended{false};
    {
        CWorkerThread worker;
        ASSERT_TRUE(worker.Start([gate, &ended] {
            gate->Wait();
            ended = true;
        }));
        worker.JoinLater();
        EXPECT_EQ(worker.ThreadId(), 0u);
    }
    EXPECT_FALSE(ended);
    gate->Open();
    closer::JoinHandedThreads();
    EXPECT_TRUE(ended);
}

} // namespace
