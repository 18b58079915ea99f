// At exit the program closes its MySQL connections while the tunnel still
// carries them: the server sees each one end, none aborted.
#include "DemoSteps.h"
#include "DemoWorld.h"
#include "MessageBox.h"
#include "VornApp.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The stack's MariaDB writes its log beside the env file.
std::string ServerLogPath()
{
    const std::string envFile = std::getenv("VORN_STACK_ENV");
    return envFile.substr(0, envFile.rfind('/')) + "/mariadbd.log";
}

std::string ServerLog()
{
    std::ifstream in(ServerLogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Connects to the stack's MariaDB and goes without a goodbye, as a
// connection cut by the tunnel's end does. The text the server logs for it,
// or why there was no connection.
std::string CutConnection(const StackEnv& env)
{
    MYSQL* db = mysql_init(nullptr);
    std::string logged = "no connection: ";
    if (mysql_real_connect(db, "127.0.0.1", env.Get("VORN_MYSQL_USER").c_str(),
                           env.Get("VORN_MYSQL_PASSWORD").c_str(), nullptr,
                           static_cast<unsigned>(env.Port("VORN_MYSQL_PORT")), nullptr, 0)) {
        logged = "Aborted connection " + std::to_string(mysql_thread_id(db)) + " to db:";
        shutdown(mysql_get_socket(db), SHUT_RDWR);
    } else {
        logged += mysql_error(db);
    }
    mysql_close(db);
    return logged;
}

// True once the server's log holds `text`, false after a generous bound.
bool ServerLogs(const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ServerLog().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(ProgramExit, ClosesItsConnectionsBeforeTheTunnel)
{
    REQUIRE_STACK(env);
    // The log is read and tells of aborted connections: an unread one, or
    // one the server writes no such line to, would show none either.
    const std::string cut = CutConnection(env);
    ASSERT_TRUE(cut.starts_with("Aborted connection")) << cut;
    ASSERT_TRUE(ServerLogs(cut)) << "\"" << cut << "\" is not in " << ServerLogPath();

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
