/*
 * Tests for the tick-based timer from CreateMMTimer and for ScaledMs. Once Initialize has set a
 * notify target and a tick period, AddTimer(n, id) makes the timer call OnTimer(id) every nth
 * tick. Recorder logs ids under a mutex because OnTimer comes from the timer's thread.
 * BlockingNotify holds a callback open so that tests can check RemoveTimer and Release wait for
 * it, and other tests call both methods from inside the callback. The tick is shortened to
 * kTickMs, and the VORN_TIME_DIVISOR variable scales durations through ScaledMs.
 */
#include "Event.h"
#include "MMTimer.h"
#include "Released.h"
#include "RuntimeTiming.h"
#include "Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::Event;
using namespace std::chrono_literals;

// A short tick stands in for the engines' second, so the tests run fast.
constexpr UINT kTickMs = 5;

class Recorder : public IMMITimerNotify {
public:
    // An extra action per id, run after the id is logged and outside the lock, so it may call back
    // into the timer.
    std::function<void(int)> also = [](int) {};

    void OnTimer(int id) override
    {
        {
            std::lock_guard lock(mutex_);
            ids_.push_back(id);
        }
        also(id);
    }

    // Returns a copy, so the caller can read it while callbacks go on.
    std::vector<int> Ids()
    {
        std::lock_guard lock(mutex_);
        return ids_;
    }

private:
    std::mutex mutex_;
    std::vector<int> ids_;
};

Released<IMMITimer> NewTimer(IMMITimerNotify* notify, UINT tickMs = kTickMs)
{
    Released<IMMITimer> timer(CreateMMTimer());
    EXPECT_NE(timer, nullptr);
    timer->Initialize(notify, tickMs, tickMs / 2);
    return timer;
}

TEST(MMTimer, EntriesFireEveryNthTickInTheOrderAdded)
{
    Event enough(Event::Mode::ManualReset);
    std::atomic<int> slowOnes{0};
    Recorder recorder;
    // enough is set on the third firing of id 30, by which time id 10 has fired nine times.
    recorder.also = [&](int id) {
        if (id == 30 && ++slowOnes == 3)
            enough.Set();
    };
    auto timer = NewTimer(&recorder);
    ASSERT_TRUE(timer->AddTimer(1, 10));
    ASSERT_TRUE(timer->AddTimer(3, 30));
    ASSERT_EQ(enough.Wait(10000), WAIT_OBJECT_0);
    timer->RemoveTimer(10);
    timer->RemoveTimer(30);

    const std::vector<int> ids = recorder.Ids();
    // Entry 10 fires every tick and entry 30 every third tick, and when both are due the first one
    // added comes first: ticks 1, 2 and 3 give 10, 10, 10, 30, and 12 notifications cover nine
    // ticks.
    const std::vector<int> pattern = {10, 10, 10, 30};
    ASSERT_GE(ids.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(ids[i], pattern[i % 4]) << "notification " << i;
}

TEST(MMTimer, FirstNotificationAfterThePeriod)
{
    Event fired(Event::Mode::ManualReset);
    Recorder recorder;
    recorder.also = [&](int) { fired.Set(); };
    auto timer = NewTimer(&recorder, 20);
    // Taken before AddTimer, so a first call no sooner than three 20 ms ticks (60 ms) shows the
    // count starts at the add.
    const auto added = std::chrono::steady_clock::now();
    ASSERT_TRUE(timer->AddTimer(3, 1));
    ASSERT_EQ(fired.Wait(10000), WAIT_OBJECT_0);
    EXPECT_GE(std::chrono::steady_clock::now() - added, 60ms);
}

TEST(MMTimer, RefusesBadEntries)
{
    Recorder recorder;
    auto timer = NewTimer(&recorder);
    // A count of zero is refused, and so is an id already in use, even with a different count.
    EXPECT_FALSE(timer->AddTimer(0, 1));
    EXPECT_TRUE(timer->AddTimer(3, 1));
    EXPECT_FALSE(timer->AddTimer(1, 1));  // the id is taken

    // Never initialized, so there is no tick to attach an entry to.
    Released<IMMITimer> unarmed(CreateMMTimer());
    EXPECT_FALSE(unarmed->AddTimer(3, 1));  // no tick to run on
}

TEST(MMTimer, RemovingTheLastEntryStopsAndAddingStartsAgain)
{
    std::atomic<int> count{0};
    // AutoReset, so each Wait consumes one firing.
    Event fired(Event::Mode::AutoReset);
    Recorder recorder;
    recorder.also = [&](int) {
        ++count;
        fired.Set();
    };
    auto timer = NewTimer(&recorder);
    ASSERT_TRUE(timer->AddTimer(1, 5));
    ASSERT_EQ(fired.Wait(10000), WAIT_OBJECT_0);
    timer->RemoveTimer(5);
    const int atRemove = count;
    // Four ticks with no entries must bring no call.
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * kTickMs));
    EXPECT_EQ(count, atRemove);

    // Clears a firing that may have come between the first Wait and the remove.
    fired.Reset();
    ASSERT_TRUE(timer->AddTimer(1, 5));
    EXPECT_EQ(fired.Wait(10000), WAIT_OBJECT_0);
}

// Blocks inside OnTimer until released, so a test can act while a callback runs.
class BlockingNotify : public IMMITimerNotify {
public:
    Event inCallback{Event::Mode::ManualReset};
    Event release{Event::Mode::ManualReset};
    std::atomic<bool> inside{false};
    std::atomic<int> calls{0};

    void OnTimer(int) override
    {
        inside = true;
        ++calls;
        inCallback.Set();
        release.Wait(INFINITE);
        inside = false;
    }
};

TEST(MMTimer, RemoveWaitsForTheCallbackInProgress)
{
    BlockingNotify notify;
    auto timer = NewTimer(&notify);
    ASSERT_TRUE(timer->AddTimer(1, 1));
    // Two entries, so removing the first does not end the tick while entry 1's callback is still
    // blocked.
    ASSERT_TRUE(timer->AddTimer(1, 2));
    ASSERT_EQ(notify.inCallback.Wait(10000), WAIT_OBJECT_0);

    std::atomic<bool> removed{false};
    std::atomic<bool> callbackRanDuringRemove{false};
    platform::Thread remover;
    // The removes run on another thread because they are expected to block, and the test thread
    // must stay free to release the callback.
    ASSERT_TRUE(remover.Start([&] {
        timer->RemoveTimer(1);  // not the last entry: the tick goes on
        timer->RemoveTimer(2);
        callbackRanDuringRemove = notify.inside.load();
        removed = true;
    }));
    // 20 ms is long enough for a remove that does not wait; removed still being false shows that
    // it waits.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(removed);
    notify.release.Set();
    remover.Join(INFINITE);
    // When the removes return, no callback is inside OnTimer, and none comes in the next four
    // ticks.
    EXPECT_FALSE(callbackRanDuringRemove);

    const int afterRemove = notify.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * kTickMs));
    EXPECT_EQ(notify.calls, afterRemove);
}

TEST(MMTimer, ReleaseWaitsForTheCallbackInProgress)
{
    BlockingNotify notify;
    IMMITimer* timer = CreateMMTimer();
    // Released by hand on another thread, since Release is expected to block until the callback
    // ends.
    timer->Initialize(&notify, kTickMs, 1);
    ASSERT_TRUE(timer->AddTimer(1, 1));
    ASSERT_EQ(notify.inCallback.Wait(10000), WAIT_OBJECT_0);

    std::atomic<bool> released{false};
    platform::Thread releaser;
    ASSERT_TRUE(releaser.Start([&] {
        timer->Release();
        released = true;
    }));
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(released);
    notify.release.Set();
    releaser.Join(INFINITE);
    EXPECT_FALSE(notify.inside);
}

TEST(MMTimer, RemoveFromInsideTheCallbackDoesNotDeadlock)
{
    Event done(Event::Mode::ManualReset);
    // Declared before the lambda and filled after it, so the callback can reach the timer by
    // reference.
    Released<IMMITimer> timer;
    Recorder recorder;
    recorder.also = [&](int id) {
        // Called on the timer's own thread, inside OnTimer; it must not wait for the callback it
        // runs in.
        timer->RemoveTimer(id);
        done.Set();
    };
    timer = NewTimer(&recorder);
    ASSERT_TRUE(timer->AddTimer(1, 8));
    ASSERT_EQ(done.Wait(10000), WAIT_OBJECT_0);
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * kTickMs));
    // Exactly one 8 is logged: an entry removed during its first firing never fires again.
    EXPECT_EQ(recorder.Ids(), std::vector<int>{8});
}

TEST(MMTimer, ReleaseFromInsideTheCallbackEndsIt)
{
    Event done(Event::Mode::ManualReset);
    std::atomic<int> calls{0};
    IMMITimer* timer = nullptr;
    Recorder recorder;
    recorder.also = [&](int) {
        if (++calls == 1) {
            timer->Release();
            done.Set();
        }
    };
    timer = CreateMMTimer();
    timer->Initialize(&recorder, kTickMs, 1);
    ASSERT_TRUE(timer->AddTimer(1, 1));
    // Entry 2 is due in the same tick as entry 1; the Release inside the first callback must keep
    // it from being called, so calls stays 1.
    ASSERT_TRUE(timer->AddTimer(1, 2));  // due in the same tick, after the release
    ASSERT_EQ(done.Wait(10000), WAIT_OBJECT_0);
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * kTickMs));
    EXPECT_EQ(calls, 1);
}

TEST(MMTimer, InitializeStartsFromAStoppedTimer)
{
    Recorder first;
    Recorder second;
    Event fired(Event::Mode::ManualReset);
    second.also = [&](int) { fired.Set(); };
    auto timer = NewTimer(&first);
    // 1000 ticks is far longer than the test runs, so this entry never fires.
    ASSERT_TRUE(timer->AddTimer(1000, 1));
    timer->Initialize(&second, kTickMs, 1);
    // Initialize drops the old entries, so id 1 is free again, and notifications go only to the
    // new target.
    EXPECT_TRUE(timer->AddTimer(1, 1));  // the old entry is gone
    ASSERT_EQ(fired.Wait(10000), WAIT_OBJECT_0);
    EXPECT_TRUE(first.Ids().empty());
}

TEST(RuntimeTiming, DivisorShrinksEveryDuration)
{
    struct Case {
        const char* divisor;
        DWORD ms;
        DWORD want;
    };
    // With no divisor or a divisor of 1, durations are left as they are. A divisor of 100 divides
    // them: 80000 becomes 800 and 1000 becomes 10. A nonzero duration below the divisor becomes 1
    // (50 to 1), zero stays zero, and a divisor of 0 or one that does not parse is ignored.
    const Case cases[] = {
        {nullptr, 80000, 80000}, {"1", 30000, 30000},  {"100", 80000, 800}, {"100", 1000, 10},
        {"100", 50, 1},          {"0", 1000, 1000},    {"x", 1000, 1000},   {"100", 0, 0},
    };
    for (const Case& c : cases) {
        if (c.divisor)
            setenv("VORN_TIME_DIVISOR", c.divisor, 1);
        else
            unsetenv("VORN_TIME_DIVISOR");
        EXPECT_EQ(ScaledMs(c.ms), c.want) << (c.divisor ? c.divisor : "unset") << " " << c.ms;
    }
    unsetenv("VORN_TIME_DIVISOR");
}

TEST(RuntimeTiming, TheTimerTickIsScaled)
{
    setenv("VORN_TIME_DIVISOR", "100", 1);
    Event fired(Event::Mode::ManualReset);
    Recorder recorder;
    recorder.also = [&](int) { fired.Set(); };
    auto timer = NewTimer(&recorder, 1000);  // the engines' second, now 10 ms
    // The divisor is unset right after the timer is initialized, yet three 1000 ms ticks must fire
    // within the 2 s wait; this holds only if the tick was already scaled to 10 ms.
    unsetenv("VORN_TIME_DIVISOR");
    ASSERT_TRUE(timer->AddTimer(3, 1));
    EXPECT_EQ(fired.Wait(2000), WAIT_OBJECT_0);
}

} // namespace
