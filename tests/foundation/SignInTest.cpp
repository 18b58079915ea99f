// Which sign-in queued work and threads belong to, what is refused once it
// has ended, and what its end waits for and names; without a database.
#include "MySql.h"
#include "SerialWorker.h"
#include "Session.h"
#include "SignIn.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

using namespace std::chrono_literals;

// A task that holds the worker until the test lets it go. Once begun, the
// task touches only its own copy of the release: the holder may go first.
class HeldTask {
public:
    // Body may run only once: a second run would set began_ again and throw.
    std::function<void()> Body()
    {
        return [this, released = released_] {
            began_.set_value();
            released.wait();
        };
    }
    // A HeldTask's began future can be taken only once, so this is called once per task.
    void WaitUntilBegun() { began_.get_future().wait(); }
    void Release() { release_.set_value(); }

private:
    std::promise<void> began_;
    std::promise<void> release_;
    // Declared after release_ so that release_ exists when this is initialised from it.
    std::shared_future<void> released_ = release_.get_future().share();
};

class SignIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts under organisation_a, recorded in first, with the worker started under
        // that sign-in.
        SetDbAccount("vorn", "secret", "organisation_a");
        first = CurrentSignIn();
        ASSERT_TRUE(worker.Start());
    }
    void TearDown() override { worker.Join(SerialWorker::kFinishBacklog); }

    UnfinishedWork End(std::chrono::milliseconds limit) { return EndCurrentSignIn(limit); }

    SignInId first = kNoSignIn;
    SerialWorker worker;
};

TEST_F(SignIns, AWriteQueuedBehindTheEndIsRefusedAndNamedWhileAReadRunsForItsOwnSignIn)
{
    HeldTask held;
    bool wrote = false;
    SignInId readFor = kNoSignIn;
    // The worker runs tasks in order, so the held delete keeps the named write and the unnamed
    // read queued behind it.
    worker.Post(held.Body(), "删除项目");
    worker.Post([&] { wrote = true; }, "清空关键词");
    worker.Post([&] { readFor = CurrentSignIn(); });
    held.WaitUntilBegun();

    // A 0 ms limit does not wait: the running task is reported interrupted and the queued named
    // write refused, but the unnamed read still runs.
    const auto unfinished = End(0ms);
    // Signing in again before the release shows that the queued read keeps the sign-in it was
    // posted under.
    SetDbAccount("vorn", "secret", "organisation_b");
    held.Release();
    worker.Join(SerialWorker::kFinishBacklog);

    EXPECT_EQ(unfinished.interrupted, std::vector<std::string>{"删除项目"});
    EXPECT_EQ(unfinished.refused, std::vector<std::string>{"清空关键词"});
    EXPECT_FALSE(wrote);
    EXPECT_EQ(readFor, first) << "the read ran under the next sign-in";
    EXPECT_NE(CurrentSignIn(), first);
}

TEST_F(SignIns, TheEndWaitsForWorkThatFinishesInTime)
{
    HeldTask held;
    bool wrote = false;
    worker.Post(held.Body(), "删除项目");
    worker.Post([&] { wrote = true; }, "清空关键词");
    held.WaitUntilBegun();
    EXPECT_TRUE(CurrentSignInBusy());

    // Ending runs on another thread so that the 200 ms time-out can show it is waiting for the
    // held work; once that work is released, both tasks finish and nothing is reported.
    auto ending = std::async(std::launch::async, [&] { return End(60s); });
    EXPECT_EQ(ending.wait_for(200ms), std::future_status::timeout);
    held.Release();
    const auto unfinished = ending.get();

    EXPECT_TRUE(unfinished.Empty());
    EXPECT_TRUE(wrote);
    EXPECT_FALSE(IsSignInOpen(first));
}

// A thread started as a sign-in's work is waited for by its end; a write
// started once the sign-in has ended does not run.
TEST_F(SignIns, AThreadStartedAsWorkIsWaitedForAndALateWriteDoesNotRun)
{
    HeldTask held;
    CWorkerThread counted;
    // StartAsWork counts the thread as work of the current sign-in, which is why the end waits for
    // it.
    ASSERT_TRUE(counted.StartAsWork(held.Body()));
    held.WaitUntilBegun();
    EXPECT_TRUE(CurrentSignInBusy());

    auto ending = std::async(std::launch::async, [&] { return End(60s); });
    EXPECT_EQ(ending.wait_for(200ms), std::future_status::timeout);
    held.Release();
    EXPECT_TRUE(ending.get().Empty());
    counted.Join(INFINITE);

    std::atomic<bool> wrote{false};
    CWorkerThread late;
    // First has ended and no new sign-in was made, so this named write is not run.
    ASSERT_TRUE(late.StartAsWork([&] { wrote = true; }, "删除规则"));
    late.Join(INFINITE);
    EXPECT_FALSE(wrote);
}

TEST_F(SignIns, AProposedSignInIsItsChecksAloneUntilAdopted)
{
    // A proposed sign-in is open but not current; it is current only inside a SignInScope.
    const SignInId checked = ProposeSignIn({"vorn", "secret", "organisation_b"});
    EXPECT_EQ(CurrentSignIn(), first);
    EXPECT_TRUE(IsSignInOpen(checked));
    {
        const SignInScope scope(checked);
        EXPECT_EQ(CurrentSignIn(), checked);
        EXPECT_EQ(SignInAdmission(checked).Account().database, MYSTRING_QV::CMyString("organisation_b"));
    }

    const SignInId failed = ProposeSignIn({"vorn", "secret", "organisation_c"});
    // A discarded proposal is closed, and admitting a connect for it throws.
    DiscardSignIn(failed);
    EXPECT_FALSE(IsSignInOpen(failed));
    EXPECT_THROW(SignInAdmission{failed}, CMySQLError);
    EXPECT_EQ(CurrentSignIn(), first);

    // Adopting makes the proposal current and ends the former sign-in, whose admission is then
    // refused with kSignInEndedError.
    AdoptSignIn(checked);
    EXPECT_EQ(CurrentSignIn(), checked);
    EXPECT_FALSE(IsSignInOpen(first));
    try {
        SignInAdmission admission(first);
        FAIL() << "a connect was admitted for an ended sign-in";
    } catch (const CMySQLError& refusal) {
        EXPECT_EQ(refusal.code, kSignInEndedError);
    }
}

TEST_F(SignIns, AThreadWorksForTheSignInItWasStartedUnder)
{
    HeldTask held;
    std::promise<SignInId> seen;
    CWorkerThread thread;
    // A plain Start also keeps the sign-in that was current at start: the account change made
    // while the thread is held does not reach it.
    ASSERT_TRUE(thread.Start([&] {
        held.Body()();
        seen.set_value(CurrentSignIn());
    }));
    held.WaitUntilBegun();
    SetDbAccount("vorn", "secret", "organisation_b");
    held.Release();

    EXPECT_EQ(seen.get_future().get(), first);
    thread.Join(INFINITE);
}

} // namespace
