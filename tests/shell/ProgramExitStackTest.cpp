// At exit the program closes its MySQL connections while the tunnel still
// carries them: the server sees each one end, none aborted.
#include "DemoSteps.h"
#include "DemoWorld.h"
#include "MessageBox.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ServerLog()
{
    const std::string envFile = std::getenv("VORN_STACK_ENV");
    std::ifstream in(envFile.substr(0, envFile.rfind('/')) + "/mariadbd.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramExit, ClosesItsConnectionsBeforeTheTunnel)
{
    REQUIRE_STACK(env);
    DemoWorld world(env);
    ScratchDatabase& db = world.Database();
    const std::string connections =
        "select count(*) from information_schema.processlist where db='" + db.Name() + "' and id <> connection_id()";
    {
        MessageBoxRecorder boxes;
        CVornApp app;
        ASSERT_TRUE(app.InitInstance());
        {
            DemoSteps steps(app, boxes);
            ASSERT_TRUE(steps.SignIn(DemoWorld::kGroupId, DemoWorld::kAccount, DemoWorld::kPassword))
                << steps.Failure();
            ASSERT_TRUE(steps.OpenCategory(QString::fromUtf8(DemoWorld::kCategory))) << steps.Failure();
            ASSERT_TRUE(steps.RunQuery()) << steps.Failure();
        }
        ASSERT_NE(db.One(connections), "0") << "the monitor holds connections";
        app.ExitInstance();
    }
    // The server has logged a connection's end by the time it has gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (db.One(connections) != "0" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(db.One(connections), "0");
    EXPECT_EQ(ServerLog().find("db: '" + db.Name() + "'"), std::string::npos);
}

} // namespace
