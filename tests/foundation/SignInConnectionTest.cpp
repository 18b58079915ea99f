// Connections and statements of a sign-in against the real MariaDB through
// the real tunnel: once the sign-in has ended, nothing of it reaches the
// next one's database, and what it had under way is stopped on the server.
#include "DBConnection.h"
#include "MySql.h"
#include "SerialWorker.h"
#include "SessionConnection.h"
#include "SignIn.h"
#include "StackDataTest.h"

#include <future>

namespace {

using namespace std::chrono_literals;

using SignInConnections = StackDataTest;

// Posts the named delete of project 1; whether it was deleted comes back.
std::future<bool> PostProjectDelete(SerialWorker& worker)
{
    auto deleted = std::make_shared<std::promise<bool>>();
    worker.Post(
        [deleted] {
            try {
                deleted->set_value(CDBConnection().deleteProject(1));
            } catch (const CMySQLError&) {
                deleted->set_value(false);
            }
        },
        "删除项目");
    return deleted->get_future();
}

TEST_F(SignInConnections, AKeptConnectionOfAnEndedSignInNeverServesTheNext)
{
    REQUIRE_STACK(env);
    db->Exec("insert into project (projectid, projectname) values (1, 'first organisation')");
    CDBConnection kept;
    std::vector<ProjectInfo> projects;
    kept.getProjectInfo(projects);
    ASSERT_EQ(projects.size(), 1u);

    ScratchDatabase next(env);  // signs in to another database
    next.Exec("insert into project (projectid, projectname) values (1, 'second organisation')");
    try {
        kept.getProjectInfo(projects);
        FAIL() << "the connection served the next sign-in";
    } catch (const CMySQLError& refusal) {
        EXPECT_EQ(refusal.code, kSignInEndedError);
    }
    EXPECT_THROW(kept.deleteProject(1), CMySQLError);
    EXPECT_EQ(next.One("select projectname from project"), "second organisation");

    CDBConnection fresh;
    fresh.getProjectInfo(projects);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(std::string(projects[0].projectname), "second organisation");
}

// A long-lived loader serves each request with the sign-in of the session
// that asked: one that comes from a session whose sign-in has ended is
// refused, even on a thread that follows the program's current sign-in,
// and never read through the next organisation's account.
TEST_F(SignInConnections, AKeptSessionConnectionWorksForTheSignInTheRequestNames)
{
    REQUIRE_STACK(env);
    db->Exec("insert into project (projectid, projectname) values (1, 'first organisation')");
    const SignInId first = CurrentSignIn();
    ScratchDatabase next(env);  // signs in to another database
    next.Exec("insert into project (projectid, projectname) values (1, 'second organisation')");
    const SignInId second = CurrentSignIn();
    ASSERT_NE(first, second);

    SessionConnection connection;
    std::vector<ProjectInfo> projects;
    try {
        connection.ForSignIn(first).getProjectInfo(projects);
        FAIL() << "the request of the ended sign-in was served";
    } catch (const CMySQLError& refusal) {
        EXPECT_EQ(refusal.code, kSignInEndedError);
    }
    connection.ForSignIn(second).getProjectInfo(projects);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(std::string(projects[0].projectname), "second organisation");
}

// A delete waits for a lock when its sign-in ends: the end stops it on the
// server, so it is not committed once the lock is freed.
TEST_F(SignInConnections, AWriteHeldByALockIsStoppedWhenItsSignInEnds)
{
    db->Exec("insert into project (projectid, projectname) values (1, 'kept')");
    db->Exec("lock tables project write");
    SerialWorker worker;
    ASSERT_TRUE(worker.Start());
    std::future<bool> deleted = PostProjectDelete(worker);
    // The delete's first statement locks the project's row.
    const std::string held = "select projectid from project";
    ASSERT_TRUE(WaitUntilRunning(held, deleted));

    const UnfinishedWork unfinished = EndCurrentSignIn(0ms);
    EXPECT_EQ(unfinished.interrupted, std::vector<std::string>{"删除项目"});
    db->Exec("unlock tables");
    worker.Join(SerialWorker::kFinishBacklog);
    EXPECT_FALSE(deleted.get());

    EXPECT_EQ(db->One("select count(*) from project"), "1");
    EXPECT_TRUE(db->WaitUntilGone(held));
}

// An end that comes while a write has been found open but has not yet sent
// its statements: the end knows the write is under way and stops it, so it
// does not commit afterwards.
TEST_F(SignInConnections, AnEndJustBeforeAWritesStatementsStopsThem)
{
    db->Exec("insert into project (projectid, projectname) values (1, 'kept')");
    std::promise<void> paused;
    std::promise<void> resume;
    std::shared_future<void> resumed = resume.get_future().share();
    std::atomic<bool> once{false};
    SetStatementStartHook([&, resumed] {
        if (once.exchange(true))
            return;
        paused.set_value();
        resumed.wait();
    });
    SerialWorker worker;
    ASSERT_TRUE(worker.Start());
    std::future<bool> deleted = PostProjectDelete(worker);
    paused.get_future().wait();

    const UnfinishedWork unfinished = EndCurrentSignIn(0ms);
    resume.set_value();
    worker.Join(SerialWorker::kFinishBacklog);
    SetStatementStartHook({});

    EXPECT_EQ(unfinished.interrupted, std::vector<std::string>{"删除项目"});
    EXPECT_FALSE(deleted.get());
    EXPECT_EQ(db->One("select count(*) from project"), "1") << "the write committed after its sign-in's end";
}

} // namespace
