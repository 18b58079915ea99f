/*
 * Tests for the runner made by CreateRunner. A runner starts one thread on an IRunable body and
 * lets callers post messages to it, ask it to stop, join it and read its result. ScriptedBody
 * records each call the runner makes into it, using atomics and an event so the test thread can
 * wait for those calls and read them across threads. Each test drives one path of a runner's life:
 * start, post, stop, join with or without a time limit, restart, and bodies that throw or are
 * null. When a join lets go of a thread that is still running, WaitUntilGone keeps the body alive
 * until that thread's queue is gone.
 */
#include "Event.h"
#include "IThread.h"
#include "Released.h"
#include "ThreadMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::Event;

// The INT_MIN starting values mark Stop or OnFinished as never called, since every index the tests
// pass is small.
class ScriptedBody : public IRunable {
public:
    // The default body returns 0 at once; tests replace it to block, drain messages or throw.
    std::function<int(int)> run = [](int) { return 0; };
    std::atomic<int> runs{0};
    std::atomic<int> stopIndex{INT_MIN};
    std::atomic<DWORD> stopThread{0};
    std::atomic<int> finishedIndex{INT_MIN};
    // ManualReset, so a wait that starts after OnFinished has already run still returns.
    Event finished{Event::Mode::ManualReset};
    // Lets a test check that an exception from OnFinished does not keep the runner from ending the
    // thread.
    bool throwInOnFinished = false;

    int Run(int index, int, int) override
    {
        ++runs;
        return run(index);
    }
    void Stop(int index) override
    {
        stopIndex = index;
        stopThread = platform::CurrentThreadId();
    }
    void OnFinished(int index) override
    {
        finishedIndex = index;
        finished.Set();
        if (throwInOnFinished)
            throw std::runtime_error("OnFinished");
    }
};

// A detached thread still runs briefly after OnFinished; its queue goes once
// OnFinished has returned, and only then may the test's body object go.
void WaitUntilGone(DWORD threadId)
{
    // A post succeeds while the thread's queue exists, so spinning until it fails means OnFinished
    // has returned and the body may be destroyed.
    while (platform::PostThreadMessage(threadId, WM_URLJOB_DONE, 0, 0))
        std::this_thread::yield();
}

Released<IThread> NewRunner()
{
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    Released<IThread> runner(CreateRunner());
    EXPECT_NE(runner, nullptr);
    return runner;
}

TEST(Runner, MessagesComeInOrderAndQuitAfterThoseQueuedBeforeIt)
{
    Event go(Event::Mode::ManualReset);
    std::vector<std::pair<UINT, WPARAM>> seen;
    ScriptedBody body;
    // The body waits until all 50 messages and the quit are queued, then drains them;
    // GetThreadMessage returns false at WM_QUIT, so the count returned is the number taken before
    // the quit.
    body.run = [&](int) {
        go.Wait(INFINITE);
        platform::ThreadMessage msg;
        while (platform::GetThreadMessage(msg))
            seen.emplace_back(msg.message, msg.wParam);
        return static_cast<int>(seen.size());
    };
    auto runner = NewRunner();
    runner->Start(&body, -1, 0, 0);
    std::vector<std::pair<UINT, WPARAM>> posted;
    for (WPARAM i = 0; i < 50; ++i) {
        // The ids cycle through three values, so order is checked across different ids; for
        // example, i = 4 posts WM_URLJOB_DONE + 1 with wParam 4.
        posted.emplace_back(WM_URLJOB_DONE + static_cast<UINT>(i % 3), i);
        ASSERT_TRUE(runner->PostMsg(posted.back().first, i, 0));
    }
    ASSERT_TRUE(runner->PostMsg(WM_QUIT, 0, 0));
    ASSERT_TRUE(runner->PostMsg(WM_URLJOB_DONE, 99, 0));  // behind the quit: never taken
    go.Set();

    EXPECT_EQ(runner->Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(seen, posted);
    // GetResult is the body's return value: 50 messages were taken before the quit.
    EXPECT_EQ(runner->GetResult(), 50);
}

TEST(Runner, PostingNeedsARunningThread)
{
    ScriptedBody body;
    auto runner = NewRunner();
    EXPECT_FALSE(runner->PostMsg(WM_URLJOB_DONE, 0, 0));  // not started
    EXPECT_EQ(runner->GetThreadId(), 0u);

    runner->Start(&body, 0, 0, 0);
    ASSERT_EQ(body.finished.Wait(10000), WAIT_OBJECT_0);
    // finished is set inside OnFinished, before the thread ends; spinning on IsRunning waits for
    // the thread itself.
    while (runner->IsRunning())
        std::this_thread::yield();
    EXPECT_FALSE(runner->PostMsg(WM_URLJOB_DONE, 0, 0));  // ended, not joined

    runner->Join(INFINITE);
    EXPECT_FALSE(runner->PostMsg(WM_URLJOB_DONE, 0, 0));  // joined
    EXPECT_EQ(runner->GetThreadId(), 0u);
}

TEST(Runner, IsRunningFollowsTheThread)
{
    Event release(Event::Mode::ManualReset);
    Event inRun(Event::Mode::ManualReset);
    ScriptedBody body;
    body.run = [&](int) {
        inRun.Set();
        release.Wait(INFINITE);
        return 0;
    };
    auto runner = NewRunner();
    EXPECT_FALSE(runner->IsRunning());
    runner->Start(&body, 3, 0, 0);
    ASSERT_EQ(inRun.Wait(10000), WAIT_OBJECT_0);
    EXPECT_TRUE(runner->IsRunning());
    EXPECT_NE(runner->GetThreadId(), 0u);
    release.Set();
    while (runner->IsRunning())
        std::this_thread::yield();
    EXPECT_EQ(body.finishedIndex, 3);
    runner->Join(INFINITE);
    EXPECT_FALSE(runner->IsRunning());
}

TEST(Runner, RequestStopCallsTheBodyOnTheCallingThread)
{
    Event release(Event::Mode::ManualReset);
    ScriptedBody body;
    // The body blocks until release, so RequestStop still finds it in place.
    body.run = [&](int) { return static_cast<int>(release.Wait(INFINITE)); };
    auto runner = NewRunner();
    runner->RequestStop();  // no body yet: nothing happens
    EXPECT_EQ(body.stopIndex, INT_MIN);

    runner->Start(&body, 7, 0, 0);
    runner->RequestStop();
    // Stop reaches the body with the index given to Start, and runs on the caller's thread rather
    // than on the runner's thread.
    EXPECT_EQ(body.stopIndex, 7);
    EXPECT_EQ(body.stopThread, platform::CurrentThreadId());
    release.Set();
    runner->Join(INFINITE);
}

TEST(Runner, JoinWithoutAThreadReturnsAtOnce)
{
    auto runner = NewRunner();
    EXPECT_EQ(runner->Join(INFINITE), 0u);
}

TEST(Runner, JoinFromItsOwnThreadDoesNotWait)
{
    auto runner = NewRunner();
    std::atomic<DWORD> joined{12345};
    ScriptedBody body;
    body.run = [&](int) {
        // Joining from the runner's own thread returns 0 at once instead of waiting on itself.
        joined = runner->Join(INFINITE);
        return 1;
    };
    runner->Start(&body, 0, 0, 0);
    const DWORD threadId = runner->GetThreadId();
    ASSERT_EQ(body.finished.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(joined, 0u);
    EXPECT_EQ(runner->GetThreadId(), 0u);  // the runner let go of its thread
    // The runner no longer holds the thread, so the test waits for the thread's queue to go before
    // body leaves scope.
    WaitUntilGone(threadId);
}

TEST(Runner, JoinWithATimeLimitLetsAStuckThreadGoOn)
{
    // Captured by shared pointer, so the stuck thread holds its own reference to the event.
    auto release = std::make_shared<Event>(Event::Mode::ManualReset);
    ScriptedBody body;
    body.run = [release](int) { return static_cast<int>(release->Wait(INFINITE)); };
    auto runner = NewRunner();
    runner->Start(&body, 0, 0, 0);
    const DWORD threadId = runner->GetThreadId();
    // A 20 ms limit on a body that is still blocked returns WAIT_TIMEOUT, and the runner lets go
    // of the thread.
    EXPECT_EQ(runner->Join(20), WAIT_TIMEOUT);
    EXPECT_FALSE(runner->IsRunning());
    EXPECT_EQ(runner->GetThreadId(), 0u);
    runner.reset();  // Release does not wait for the detached thread

    release->Set();
    EXPECT_EQ(body.finished.Wait(10000), WAIT_OBJECT_0);  // it still reports its end
    WaitUntilGone(threadId);
}

TEST(Runner, StartWhileHeldChangesNothing)
{
    Event release(Event::Mode::ManualReset);
    ScriptedBody body;
    body.run = [&](int index) {
        release.Wait(INFINITE);
        return index;
    };
    auto runner = NewRunner();
    runner->Start(&body, 1, 0, 0);
    const DWORD firstId = runner->GetThreadId();
    // A second Start while the first thread is held is ignored: the thread id stays the same, the
    // body runs once, and the result is the first index.
    runner->Start(&body, 2, 0, 0);
    EXPECT_EQ(runner->GetThreadId(), firstId);
    release.Set();
    runner->Join(INFINITE);
    EXPECT_EQ(body.runs, 1);
    EXPECT_EQ(runner->GetResult(), 1);
}

TEST(Runner, StartsAgainAfterJoin)
{
    ScriptedBody body;
    // Index 1 gives 10 and index 2 gives 20, showing that each Start after a Join runs anew with
    // its own index.
    body.run = [](int index) { return index * 10; };
    auto runner = NewRunner();
    runner->Start(&body, 1, 0, 0);
    runner->Join(INFINITE);
    EXPECT_EQ(runner->GetResult(), 10);
    runner->Start(&body, 2, 0, 0);
    runner->Join(INFINITE);
    EXPECT_EQ(runner->GetResult(), 20);
    EXPECT_EQ(body.runs, 2);
}

TEST(Runner, AThrowingBodyStillReportsItsEnd)
{
    ScriptedBody body;
    body.run = [](int) -> int { throw std::runtime_error("page fetch blew up"); };
    body.throwInOnFinished = true;
    auto runner = NewRunner();
    runner->Start(&body, 4, 0, 0);
    // The exception from Run does not escape: Join still sees the thread end, OnFinished still
    // gets index 4, and the result stays 0.
    EXPECT_EQ(runner->Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(body.finishedIndex, 4);
    EXPECT_EQ(runner->GetResult(), 0);
}

TEST(Runner, ANullBodyEndsQuietly)
{
    auto runner = NewRunner();
    // A null body is accepted; the join succeeds and the result stays 0.
    runner->Start(nullptr, 0, 0, 0);
    EXPECT_EQ(runner->Join(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(runner->GetResult(), 0);
}

} // namespace
