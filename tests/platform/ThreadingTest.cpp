/*
 * Exercises the threading wrappers: Event in auto-reset and manual-reset modes with Win32-style
 * wait results, Thread with its message queue and timed Join, and PeriodicTimer ticking on a
 * thread of its own. The tests hand control across threads through Events so that each step
 * happens in a known order. Waits that must time out use short limits, and waits that must succeed
 * use 10000 ms or INFINITE.
 */
#include "Event.h"
#include "PeriodicTimer.h"
#include "Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

using platform::Event;
using platform::PeriodicTimer;
using platform::Thread;
using namespace std::chrono_literals;

TEST(Event, AutoResetLetsOneWaitThrough)
{
    Event event(Event::Mode::AutoReset);
    // Wait(0) only polls. An auto-reset event that was never set times out, and the one wait that
    // succeeds uses up the Set, so the next poll times out again.
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    event.Set();
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    Event event(Event::Mode::ManualReset, true);
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    // A manual-reset event created signalled lets every wait through, even an INFINITE one, until
    // Reset is called.
    EXPECT_EQ(event.Wait(INFINITE), WAIT_OBJECT_0);
    event.Reset();
    EXPECT_EQ(event.Wait(5), WAIT_TIMEOUT);
}

TEST(Event, WakesWaiterOnAnotherThread)
{
    Event event(Event::Mode::AutoReset);
    Thread waiter;
    // It starts as WAIT_TIMEOUT, so a body that never ran would fail the last check.
    std::atomic<DWORD> result{WAIT_TIMEOUT};
    ASSERT_TRUE(waiter.Start([&] { result = event.Wait(INFINITE); }));
    event.Set();
    EXPECT_EQ(waiter.Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(result, WAIT_OBJECT_0);
}

TEST(Thread, QueueIsReadyWhenStartReturns)
{
    Event go(Event::Mode::ManualReset);
    std::vector<unsigned int> seen;
    Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        // Because the body is held here until all three messages are posted, the test shows they
        // are queued before GetThreadMessage is first called; kQuitMessage ends the loop and is
        // not recorded.
        go.Wait(INFINITE);  // the messages arrive before the loop runs
        platform::ThreadMessage msg;
        while (platform::GetThreadMessage(msg))
            seen.push_back(msg.message);
    }));
    ASSERT_NE(thread.Id(), 0u);
    EXPECT_TRUE(platform::PostThreadMessage(thread.Id(), 7, 0, 0));
    EXPECT_TRUE(platform::PostThreadMessage(thread.Id(), 8, 0, 0));
    EXPECT_TRUE(platform::PostThreadMessage(thread.Id(), platform::kQuitMessage, 0, 0));
    go.Set();
    EXPECT_EQ(thread.Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(seen, (std::vector<unsigned int>{7, 8}));
}

TEST(Thread, QueueGoesWithTheBody)
{
    Thread thread;
    ASSERT_TRUE(thread.Start([] {}));
    const platform::ThreadId id = thread.Id();
    // Waiting on IsRunning instead of Join keeps the id, so the test can show that posting to the
    // queue of a body that has returned fails, and that Join clears the id to 0.
    while (thread.IsRunning())
        std::this_thread::yield();
    EXPECT_FALSE(platform::PostThreadMessage(id, 7, 0, 0));
    thread.Join(INFINITE);
    EXPECT_EQ(thread.Id(), 0u);
}

TEST(Thread, JoinTimesOutAndLetsGo)
{
    // The Event is shared with the body so it stays alive even if the body outlives this test
    // after the timed-out Join lets the thread go.
    auto release = std::make_shared<Event>(Event::Mode::ManualReset);
    Thread thread;
    ASSERT_TRUE(thread.Start([release] { release->Wait(INFINITE); }));
    EXPECT_TRUE(thread.IsRunning());
    // A 10 ms Join that times out leaves the object holding no thread and reporting not running,
    // while the body still waits.
    EXPECT_EQ(thread.Join(10), WAIT_TIMEOUT);
    EXPECT_FALSE(thread.HasThread());
    EXPECT_FALSE(thread.IsRunning());
    release->Set();  // the detached thread ends on its own

    ASSERT_TRUE(thread.Start([] {}));  // the handle is free for another thread
    EXPECT_EQ(thread.Join(INFINITE), WAIT_OBJECT_0);
}

TEST(Thread, StartRefusedWhileHeld)
{
    Event release(Event::Mode::ManualReset);
    Thread thread;
    ASSERT_TRUE(thread.Start([&] { release.Wait(INFINITE); }));
    // A second Start is refused while the first body still runs.
    EXPECT_FALSE(thread.Start([] {}));
    release.Set();
    thread.Join(INFINITE);
}

TEST(PeriodicTimer, TicksUntilStoppedAndNotAfter)
{
    std::atomic<int> ticks{0};
    Event third(Event::Mode::ManualReset);
    PeriodicTimer timer;
    // The body counts ticks and signals on the third; a second Start on a running timer is
    // refused.
    ASSERT_TRUE(timer.Start(2ms, [&](const std::stop_token&) {
        if (++ticks == 3)
            third.Set();
    }));
    EXPECT_FALSE(timer.Start(2ms, [](const std::stop_token&) {}));
    ASSERT_EQ(third.Wait(10000), WAIT_OBJECT_0);
    timer.Stop();
    // The count is read once after Stop and again 10 ms later, five periods, and must not have
    // moved.
    const int atStop = ticks;
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticks, atStop);
}

TEST(PeriodicTimer, FirstTickComesOnePeriodAfterStart)
{
    Event ticked(Event::Mode::ManualReset);
    std::chrono::steady_clock::time_point at;
    PeriodicTimer timer;
    const auto start = std::chrono::steady_clock::now();
    // Only the first tick records its time, and it must come at least one full 30 ms period after
    // Start.
    ASSERT_TRUE(timer.Start(30ms, [&](const std::stop_token&) {
        if (ticked.Wait(0) == WAIT_TIMEOUT) {
            at = std::chrono::steady_clock::now();
            ticked.Set();
        }
    }));
    ASSERT_EQ(ticked.Wait(10000), WAIT_OBJECT_0);
    timer.Stop();
    EXPECT_GE(at - start, 30ms);
}

TEST(PeriodicTimer, StopFromInsideTheTickDoesNotWaitForItself)
{
    // The timer is held in a unique_ptr so the tick can destroy it from the timer's own thread;
    // this must return without waiting for the running tick, and the tick's stop token must show
    // the stop.
    auto timer = std::make_unique<PeriodicTimer>();
    Event started(Event::Mode::ManualReset);
    Event stopped(Event::Mode::ManualReset);
    std::atomic<bool> tickedAfterStop{false};
    ASSERT_TRUE(timer->Start(1ms, [&](const std::stop_token& stop) {
        started.Wait(INFINITE);  // Start has stored the thread
        // If stopped is already set on entry, a tick ran after the timer was destroyed, which the
        // last check forbids.
        if (stopped.Wait(0) == WAIT_OBJECT_0) {
            tickedAfterStop = true;
            return;
        }
        timer.reset();  // destroys the timer from its own thread
        EXPECT_TRUE(stop.stop_requested());
        stopped.Set();
    }));
    started.Set();
    ASSERT_EQ(stopped.Wait(10000), WAIT_OBJECT_0);
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(tickedAfterStop);
}

TEST(PeriodicTimer, RefusesAZeroPeriod)
{
    PeriodicTimer timer;
    EXPECT_FALSE(timer.Start(0ms, [](const std::stop_token&) {}));
}

} // namespace
