/*
 * Tests the worker pattern built from CSlotRunner, CWatchdog and RunMessageLoop, first through
 * ToyEngine and then through CSlotRunner on its own. ToyEngine's controller thread, run with index
 * -1, hands queued items to two slots, and each slot runs its item on its own runner. When a
 * worker ends, its OnFinished posts WM_PAGE_FETCH_DONE to the controller, which joins that worker
 * and then retries the item, reports it or takes the next one. The watchdog's timer posts
 * WM_FETCH_WATCHDOG, and the controller then prods any slot that has gone too long without
 * progress. A worker writes its slot while it runs, and the controller reads that slot only after
 * joining the worker.
 */
#include "Event.h"
#include "RuntimeTiming.h"
#include "ThreadMessages.h"
#include "TickCount.h"
#include "WorkerPattern.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using platform::Event;

// What an item does: succeed at once, succeed on its third attempt, block until stopped, or throw.
enum class Work { Succeed, FailTwice, Hang, Throw };

// A small owner built the way the engines are: a controller loop, two worker
// slots with retries, and a watchdog that stops a worker running too long.
class ToyEngine : public IRunable, public IMMITimerNotify {
public:
    static constexpr int kSlots = 2;
    static constexpr int kAttempts = 3;

    explicit ToyEngine(std::vector<Work> items) : items_(std::move(items)) {}
    // Stopping here makes the controller and its workers end before the members they use are
    // destroyed.
    ~ToyEngine() { Stop(); }

    void Start()
    {
        // Index -1 marks the controller in Run, Stop and OnFinished; workers use their slot index.
        controller_.Start(this, -1);
        watchdog_.Arm(this);
    }

    void Stop()
    {
        // Set first, so a worker that ends after this point is neither retried nor reported.
        stopping_ = true;
        // RequestStop reaches Stop(-1), which posts WM_QUIT; JoinAndRelease then waits for the
        // controller to stop and join its workers.
        controller_.RequestStop();
        controller_.JoinAndRelease();
    }

    bool WaitUntilDone() { return done_.Wait(20000) == WAIT_OBJECT_0; }

    // Item -> attempts it took, once reported.
    std::map<int, int> Reported()
    {
        std::lock_guard lock(reportLock_);
        return reported_;
    }

    int Run(int index, int, int) override
    {
        if (index == -1) {
            RunController();
            return 0;
        }
        Slot& slot = slots_[static_cast<size_t>(index)];
        switch (items_[static_cast<size_t>(slot.item)]) {
        case Work::Succeed:
            slot.succeeded = true;
            break;
        case Work::FailTwice:
            // attempts counts the attempts already finished, so the third attempt (attempts == 2)
            // is the first to succeed.
            slot.succeeded = slot.attempts >= 2;
            break;
        case Work::Hang:
            // Leaves succeeded false, so a hung item counts as failed each time it is prodded.
            slot.stop->Wait(INFINITE);  // until the watchdog or Stop asks
            break;
        case Work::Throw:
            // The runner still calls OnFinished after this, so the controller sees a failed
            // attempt.
            throw std::runtime_error("worker blew up");
        }
        return 0;
    }

    void Stop(int index) override
    {
        if (index == -1)
            controller_.PostMsg(WM_QUIT, 0, 0);
        else
            slots_[static_cast<size_t>(index)].stop->Set();
    }

    void OnFinished(int index) override
    {
        // Only workers report here; the controller's own end shows through done_.
        if (index >= 0)
            controller_.PostMsg(WM_PAGE_FETCH_DONE, static_cast<WPARAM>(index), 0);
    }

    void OnTimer(int id) override
    {
        if (id == IDT_FETCH_WATCHDOG)
            controller_.PostMsg(WM_FETCH_WATCHDOG, 0, 0);
    }

private:
    struct Slot {
        int item = -1;
        int attempts = 0;
        bool succeeded = false;
        std::shared_ptr<Event> stop = std::make_shared<Event>(Event::Mode::ManualReset);
        CSlotRunner runner;
    };

    void RunController()
    {
        for (int i = 0; i < static_cast<int>(items_.size()); ++i)
            pending_.push_back(i);
        // Every item is queued first, and up to kSlots of them start at once.
        for (int i = 0; i < kSlots && !pending_.empty(); ++i)
            TakeNext(i);
        // The handler returns false once the last item finishes; Stop's WM_QUIT is what ends the
        // loop early.
        RunMessageLoop([this](const platform::ThreadMessage& msg) {
            if (msg.message == WM_PAGE_FETCH_DONE)
                return OnWorkerDone(static_cast<int>(msg.wParam));
            if (msg.message == WM_FETCH_WATCHDOG)
                OnWatchdog();
            return true;
        });
        // After the loop, the watchdog stops posting and every worker is asked to stop and then
        // joined; done_ is set only after that, so WaitUntilDone returning means no worker is
        // left.
        watchdog_.Disarm();
        for (Slot& slot : slots_)
            slot.runner.RequestStop();
        for (Slot& slot : slots_)
            slot.runner.JoinAndRelease();
        done_.Set();
    }

    void TakeNext(int index)
    {
        Slot& slot = slots_[static_cast<size_t>(index)];
        slot.item = pending_.front();
        pending_.pop_front();
        // attempts starts again for each item, since the slot still holds the previous item's
        // count.
        slot.attempts = 0;
        Attempt(index);
    }

    void Attempt(int index)
    {
        Slot& slot = slots_[static_cast<size_t>(index)];
        slot.succeeded = false;
        // Reset before the run, so a stop set during the previous attempt does not end this one at
        // once.
        slot.stop->Reset();
        slot.runner.Start(this, index);
    }

    bool OnWorkerDone(int index)
    {
        Slot& slot = slots_[static_cast<size_t>(index)];
        // Joined before the worker's slot state is read and before the slot's runner starts again.
        slot.runner.JoinAndRelease();
        ++slot.attempts;
        // Only a failure with attempts left and no stop under way is retried. For example,
        // FailTwice fails at attempts 1 and 2, succeeds on the third, and is reported as 3.
        if (!slot.succeeded && slot.attempts < kAttempts && !stopping_) {
            Attempt(index);
            return true;
        }
        if (!stopping_) {
            std::lock_guard lock(reportLock_);
            reported_[slot.item] = slot.attempts;
        }
        // finished_ counts items, not attempts; when it reaches the item count, the loop ends.
        if (++finished_ == static_cast<int>(items_.size()))
            return false;
        // The slot just freed takes the next item.
        if (!pending_.empty())
            TakeNext(index);
        return true;
    }

    void OnWatchdog()
    {
        const DWORD now = platform::GetTickCount();
        // The limit goes through ScaledMs, so the test fixture's divisor shortens it.
        for (Slot& slot : slots_)
            slot.runner.ProdIfStale(now, ScaledMs(FINDWORDS_STALE_MS));
    }

    const std::vector<Work> items_;
    std::array<Slot, kSlots> slots_;
    std::deque<int> pending_;
    // Touched only on the controller thread.
    int finished_ = 0;
    // Atomic, since Stop sets it from the test thread while the controller reads it.
    std::atomic<bool> stopping_{false};
    CSlotRunner controller_;
    CWatchdog watchdog_{IDT_FETCH_WATCHDOG};
    Event done_{Event::Mode::ManualReset};
    std::mutex reportLock_;
    std::map<int, int> reported_;
};

class WorkerPattern : public ::testing::Test {
protected:
    // The watchdog's second becomes 10 ms and its 15 s limit 150 ms.
    void SetUp() override { setenv("VORN_TIME_DIVISOR", "100", 1); }
    void TearDown() override { unsetenv("VORN_TIME_DIVISOR"); }
};

TEST_F(WorkerPattern, EveryItemIsReportedOnceWithItsRetries)
{
    ToyEngine engine({Work::Succeed, Work::FailTwice, Work::Hang, Work::Throw, Work::Succeed});
    engine.Start();
    ASSERT_TRUE(engine.WaitUntilDone());
    // Items 0 and 4 succeed at once and item 1 on its third attempt. The watchdog prods the Hang
    // item on every attempt, and Throw fails every time, so both are reported after all three.
    const std::map<int, int> want = {{0, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 1}};
    EXPECT_EQ(engine.Reported(), want);
}

TEST_F(WorkerPattern, ManyQuickWorkersLoseNoFinishedMessage)
{
    // If any done message were lost, finished_ would never reach 100 and WaitUntilDone would time
    // out.
    ToyEngine engine(std::vector<Work>(100, Work::Succeed));
    engine.Start();
    ASSERT_TRUE(engine.WaitUntilDone());
    EXPECT_EQ(engine.Reported().size(), 100u);
}

TEST_F(WorkerPattern, StopEndsAHungRunAndReportsNothingMore)
{
    ToyEngine engine({Work::Hang, Work::Hang, Work::Succeed});
    engine.Start();
    // Neither hung item can finish before Stop, and stopping_ keeps the stopped workers from being
    // reported.
    engine.Stop();  // returns once every worker has ended
    EXPECT_TRUE(engine.WaitUntilDone());
    EXPECT_TRUE(engine.Reported().empty());
}

TEST(SlotRunner, ProdsOnlyAfterTheLimit)
{
    struct Body : IRunable {
        std::atomic<int> stops{0};
        Event release{Event::Mode::ManualReset};
        int Run(int, int, int) override { return static_cast<int>(release.Wait(INFINITE)); }
        void Stop(int) override { ++stops; }
        void OnFinished(int) override {}
    } body;
    CSlotRunner slot;
    // With no runner there is nothing to prod, however late the time.
    EXPECT_FALSE(slot.ProdIfStale(platform::GetTickCount() + 100000, 10));  // no runner
    ASSERT_TRUE(slot.Start(&body, 0));
    // A second Start on a slot that already holds a runner fails.
    EXPECT_FALSE(slot.Start(&body, 0));
    const DWORD now = platform::GetTickCount();
    // now is read after Start, so it is no earlier than the slot's clock, and no time has passed
    // against the limit.
    EXPECT_FALSE(slot.ProdIfStale(now, 80000));
    // One ms past the limit prods the slot and restarts its clock, so a reading 1 ms later is not
    // stale.
    EXPECT_TRUE(slot.ProdIfStale(now + 80001, 80000));
    EXPECT_FALSE(slot.ProdIfStale(now + 80002, 80000));  // the clock restarted
    EXPECT_EQ(body.stops, 1);
    body.release.Set();
    slot.JoinAndRelease();
    EXPECT_FALSE(slot.HasRunner());
}

// The watchdog bounds the time without an answer, not the time run: an
// answer got by a thread the worker started counts for the worker, and
// starts its clock again.
TEST(SlotRunner, AnAnswerFromAnyThreadOfTheWorkerPutsTheProdOff)
{
    struct Answerer : IRunable {
        int Run(int, int, int) override
        {
            // Runs on a thread started by the worker, not on the worker's own thread.
            MarkProgress();
            return 0;
        }
        void Stop(int) override {}
        void OnFinished(int) override {}
    };
    struct Body : IRunable {
        std::atomic<int> stops{0};
        Event answer{Event::Mode::ManualReset};
        Event answered{Event::Mode::ManualReset};
        Event release{Event::Mode::ManualReset};
        int Run(int, int, int) override
        {
            answer.Wait(INFINITE);
            Answerer answerer;
            CSlotRunner fetch; // as a page check starts its fetches
            fetch.Start(&answerer, 0);
            fetch.JoinAndRelease();
            answered.Set();
            return static_cast<int>(release.Wait(INFINITE));
        }
        void Stop(int) override { ++stops; }
        void OnFinished(int) override {}
    } body;
    constexpr DWORD kLimit = 80000;
    CSlotRunner slot;
    ASSERT_TRUE(slot.Start(&body, 0));
    const DWORD started = platform::GetTickCount(); // not before the slot's clock
    // Waits until the tick count is at least 2 ms past started, so the answer comes later than
    // started.
    for (int i = 0; i < 1000 && platform::GetTickCount() - started < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(platform::GetTickCount() - started, 2u);
    body.answer.Set();
    ASSERT_EQ(body.answered.Wait(10000), WAIT_OBJECT_0);

    // A clock read before the answer came: no time without an answer.
    EXPECT_FALSE(slot.ProdIfStale(started, kLimit));
    // Longer than the limit since the start, not since the answer.
    EXPECT_FALSE(slot.ProdIfStale(started + 2 + kLimit, kLimit));
    // Only a time more than the limit after the answer prods the slot.
    EXPECT_TRUE(slot.ProdIfStale(platform::GetTickCount() + kLimit + 1, kLimit));
    EXPECT_EQ(body.stops, 1);
    body.release.Set();
    slot.JoinAndRelease();
}

// A controller is joined by one thread while others may still post to it or
// ask it to stop: after Join the runner is held until it is released.
TEST(SlotRunner, JoinKeepsTheRunnerForLateCallers)
{
    struct Body : IRunable {
        Event release{Event::Mode::ManualReset};
        int Run(int, int, int) override { return static_cast<int>(release.Wait(INFINITE)); }
        void Stop(int) override {}
        void OnFinished(int) override {}
    } body;
    CSlotRunner slot;
    ASSERT_TRUE(slot.Start(&body, -1));
    EXPECT_TRUE(slot.IsRunning());
    body.release.Set();
    // Join waits for the thread but keeps the runner, unlike JoinAndRelease.
    slot.Join();
    EXPECT_TRUE(slot.HasRunner());
    EXPECT_FALSE(slot.IsRunning());
    // A joined runner no longer takes posts, though it is still held until JoinAndRelease.
    EXPECT_FALSE(slot.PostMsg(WM_QUIT, 0, 0));
    slot.RequestStop();
    slot.JoinAndRelease();
    EXPECT_FALSE(slot.HasRunner());
    EXPECT_FALSE(slot.IsRunning());
}

} // namespace
