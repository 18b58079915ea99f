// Connections and statements of a sign-in against the real MariaDB through
// the real tunnel: once the sign-in has ended, nothing of it reaches the
// next one's database, and what it had under way is stopped on the server.
#include "DBConnection.h"
#include "MySql.h"
#include "SerialWorker.h"
#include "SignIn.h"
#include "StackDataTest.h"

#include <future>

namespace {

using namespace std::chrono_literals;

using SignInConnections = StackDataTest;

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

// A delete waits for a lock when its sign-in ends: the end stops it on the
// server, so it is not committed once the lock is freed.
TEST_F(SignInConnections, AWriteHeldByALockIsStoppedWhenItsSignInEnds)
{
    db->Exec("insert into project (projectid, projectname) values (1, 'kept')");
    db->Exec("lock tables project write");
    SerialWorker worker;
    ASSERT_TRUE(worker.Start());
    std::promise<bool> deleted;
    worker.Post(
        [&] {
            try {
                deleted.set_value(CDBConnection().deleteProject(1));
            } catch (const CMySQLError&) {
                deleted.set_value(false);
            }
        },
        "删除项目");
    // The delete's first statement locks the project's row.
    const std::string held = "select projectid from project";
    while (db->Running(held) == 0)
        std::this_thread::sleep_for(10ms);

    const std::atomic<bool> notCancelled{false};
    const auto unfinished = EndCurrentSignIn(0ms, notCancelled);
    ASSERT_TRUE(unfinished);
    EXPECT_EQ(unfinished->interrupted, std::vector<std::string>{"删除项目"});
    db->Exec("unlock tables");
    worker.Join(SerialWorker::kFinishBacklog);
    EXPECT_FALSE(deleted.get_future().get());

    EXPECT_EQ(db->One("select count(*) from project"), "1");
    EXPECT_EQ(db->Running(held), 0);
}

} // namespace
