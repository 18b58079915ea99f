// The local stack end to end: Debian's plink opens a tunnel to the private
// sshd, pinned to its host key, and MariaDB's C client talks through it.
#include "StackEnv.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

bool PortAccepts(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// plink with the password on a pipe and its errors on another; ends and
// reaps it on destruction.
class Tunnel {
public:
    // Spawns the plink found on PATH. If either pipe cannot be made, it returns with no child, so
    // WaitUntilOpen reports false at once.
    Tunnel(const StackEnv& env, const std::string& hostKey, int localPort)
    {
        int pw[2];
        int errors[2];
        // The password pipe has no close-on-exec because plink must inherit its read end to open
        // it as /dev/fd/N; the stderr pipe has it, and only the dup2 copy on descriptor 2 survives
        // into plink.
        if (pipe(pw) != 0)
            return;
        if (pipe2(errors, O_CLOEXEC) != 0) {
            close(pw[0]);
            close(pw[1]);
            return;
        }
        const std::string password = env.Get("VORN_SSH_PASSWORD");
        std::vector<std::string> args = {
            "plink", "-ssh", "-batch", "-N", "-P", env.Get("VORN_SSH_PORT"), "-hostkey", hostKey,
            "-pwfile", "/dev/fd/" + std::to_string(pw[0]),
            "-L", "127.0.0.1:" + std::to_string(localPort) + ":127.0.0.1:" + env.Get("VORN_MYSQL_PORT"),
            env.Get("VORN_SSH_USER") + "@" + env.Get("VORN_SSH_HOST")};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child drops its copy of the write end, so once the parent writes and closes its own,
        // plink reads the password and then end of file.
        posix_spawn_file_actions_addclose(&actions, pw[1]);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        if (posix_spawnp(&pid_, "plink", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent keeps only the read end of plink's stderr; closing the write end here lets
        // Errors() reach end of file once plink exits.
        close(pw[0]);
        close(errors[1]);
        errors_ = errors[0];
        (void)!write(pw[1], password.data(), password.size());
        // The password is written after the spawn, and closing the write end marks where it stops.
        close(pw[1]);
    }
    ~Tunnel()
    {
        // A plink still running is ended and reaped here; one already reaped by WaitUntilOpen has
        // pid_ at -1 and is skipped.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (errors_ >= 0)
            close(errors_);
    }

    // True once the local port accepts; false when plink ended first.
    bool WaitUntilOpen(int localPort)
    {
        // Polls every 20 ms for at most 10 seconds. The WNOHANG check comes before the port probe,
        // so a plink that has exited is reported as ended, with its status kept for
        // EndedWithAnError.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                ended_ = true;
                return false;
            }
            if (PortAccepts(localPort))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Reached on timeout, or at once when the spawn failed; ended_ stays false in both cases.
        return false;
    }

    // True once plink has ended by itself, with a failure.
    bool EndedWithAnError() const { return ended_ && !(WIFEXITED(status_) && WEXITSTATUS(status_) == 0); }

    // What plink wrote to its standard error, once it has ended.
    std::string Errors()
    {
        std::string text;
        char buffer[512];
        ssize_t got;
        // Nothing is read while plink runs, since the read would block on a live writer; after it
        // ends, the loop drains to end of file.
        while (ended_ && (got = read(errors_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        return text;
    }

private:
    // -1 when no child is running, whether the spawn failed or plink has been reaped.
    pid_t pid_ = -1;
    int errors_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Runs one statement and reduces it to a string: "" when there is no result set, "error: " plus
// the client's message on failure, otherwise the first column of the first row, or "(none)" when
// there is no row or that value is NULL.
std::string Query(MYSQL* db, const std::string& sql)
{
    if (mysql_real_query(db, sql.data(), sql.size()) != 0)
        return std::string("error: ") + mysql_error(db);
    MYSQL_RES* res = mysql_store_result(db);
    if (!res)
        return "";
    MYSQL_ROW row = mysql_fetch_row(res);
    std::string value = row && row[0] ? row[0] : "(none)";
    mysql_free_result(res);
    return value;
}

TEST(StackSmoke, MariaDbThroughPlinkTunnelKeepsChineseText)
{
    REQUIRE_STACK(env);
    // Each test uses its own local port, so one test's forward cannot answer the other's probe.
    const int localPort = 19911;
    Tunnel tunnel(env, env.Get("VORN_SSH_HOSTKEY"), localPort);
    ASSERT_TRUE(tunnel.WaitUntilOpen(localPort)) << "plink did not open the tunnel";

    MYSQL* db = mysql_init(nullptr);
    ASSERT_NE(db, nullptr);
    ASSERT_NE(mysql_real_connect(db, "127.0.0.1", env.Get("VORN_MYSQL_USER").c_str(),
                                 env.Get("VORN_MYSQL_PASSWORD").c_str(), env.Get("VORN_MYSQL_DB").c_str(),
                                 localPort, nullptr, 0),
              nullptr)
        << mysql_error(db);
    // The connection character set is fixed before the table and row are made, so the non-ASCII
    // literal reaches the server and comes back byte for byte.
    EXPECT_EQ(Query(db, "set names 'utf8'"), "");
    EXPECT_EQ(Query(db, "create temporary table smoke (t varchar(40)) character set utf8"), "");
    EXPECT_EQ(Query(db, "insert into smoke values ('关键词 百度推广')"), "");
    EXPECT_EQ(Query(db, "select t from smoke"), "关键词 百度推广");
    EXPECT_EQ(Query(db, "select current_user()"), env.Get("VORN_MYSQL_USER") + "@127.0.0.1");
    mysql_close(db);
}

TEST(StackSmoke, WrongHostKeyRefusesTheTunnel)
{
    REQUIRE_STACK(env);
    const int localPort = 19912;
    // A fingerprint in the accepted format that does not match the server's key; with -batch,
    // plink is expected to exit rather than ask.
    Tunnel tunnel(env, "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", localPort);
    EXPECT_FALSE(tunnel.WaitUntilOpen(localPort));
    // Fails when WaitUntilOpen timed out with plink still running, because ended_ is then false.
    ASSERT_TRUE(tunnel.EndedWithAnError()) << "plink neither opened the tunnel nor gave up";
    const std::string errors = tunnel.Errors();
    EXPECT_NE(errors.find("FATAL ERROR: Host key not in manually configured list"), std::string::npos) << errors;
}

} // namespace
