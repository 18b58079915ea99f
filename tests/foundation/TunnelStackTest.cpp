// The tunnel through Debian's plink to the local stack's sshd and MariaDB.
#include "StackEnv.h"
#include "Tunnel.h"
#include "TunnelFaults.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Each test passes a local port of its own (29101 to 29108), so the tunnels of different tests
// never ask for the same loopback port.
TunnelTarget StackTarget(const StackEnv& env, unsigned short localPort)
{
    TunnelTarget t;
    t.host = env.Get("VORN_SSH_HOST");
    t.user = env.Get("VORN_SSH_USER");
    t.password = env.Get("VORN_SSH_PASSWORD");
    t.hostKey = env.Get("VORN_SSH_HOSTKEY");
    t.remotePort = static_cast<unsigned short>(env.Port("VORN_MYSQL_PORT"));
    t.localPort = localPort;
    return t;
}

// Goes through the C-string StartTunnel entry point, not through CPlinkProcess, so the values
// given here are the ones a later StartTunnel with null arguments reuses.
bool StartStackTunnel(const StackEnv& env, unsigned short localPort)
{
    TunnelTarget t = StackTarget(env, localPort);
    return StartTunnel(t.host.c_str(), t.remotePort, t.user.c_str(), t.password.c_str(), t.localPort,
                       t.hostKey.c_str());
}

// A path that cannot be opened gives an empty string, which the callers' find() then simply does
// not match.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The argument vector of a running process, blank-separated.
std::string CommandLine(pid_t pid)
{
    // /proc separates the arguments with NUL bytes; turning them into blanks lets a search for
    // "-hostkey <key>" match across two arguments. The trailing NUL becomes a trailing blank.
    std::string raw = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : raw)
        if (c == '\0')
            c = ' ';
    return raw;
}

std::string QueryOne(const StackEnv& env, unsigned short port, const char* sql)
{
    MYSQL* db = mysql_init(nullptr);
    std::string value;
    if (mysql_real_connect(db, "127.0.0.1", env.Get("VORN_MYSQL_USER").c_str(),
                           env.Get("VORN_MYSQL_PASSWORD").c_str(), nullptr, port, nullptr, 0) &&
        mysql_query(db, sql) == 0) {
        if (MYSQL_RES* res = mysql_store_result(db)) {
            if (MYSQL_ROW row = mysql_fetch_row(res))
                value = row[0] ? row[0] : "";
            mysql_free_result(res);
        }
    } else {
        value = std::string("error: ") + mysql_error(db);
    }
    mysql_close(db);
    return value;
}

// 6*7 coming back as "42" proves a full round trip through plink to the server. The pinned host
// key must be visible among the arguments, while the password must be neither there nor in the
// environment, both of which /proc exposes.
TEST(TunnelStack, CarriesAMySqlQueryAndKeepsThePasswordOutOfSight)
{
    REQUIRE_STACK(env);
    ASSERT_TRUE(StartStackTunnel(env, 29101));
    const pid_t plink = TunnelProcess().ProcessId();
    ASSERT_GT(plink, 0);

    EXPECT_EQ(QueryOne(env, 29101, "select 6*7"), "42");

    const std::string password = env.Get("VORN_SSH_PASSWORD");
    const std::string commandLine = CommandLine(plink);
    EXPECT_NE(commandLine.find("-hostkey " + env.Get("VORN_SSH_HOSTKEY")), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find(password), std::string::npos);
    EXPECT_EQ(ReadFile("/proc/" + std::to_string(plink) + "/environ").find(password), std::string::npos);
    TunnelProcess().Stop();
    EXPECT_EQ(TunnelProcess().ProcessId(), -1);
}

// Each case spoils one field through a pointer to member. A foreign host key is a refusal of its
// own (HostKeyRefused), a wrong password only Failed; in both cases no plink process is left
// behind.
TEST(TunnelStack, AWrongHostKeyOrPasswordFailsAndHoldsNothing)
{
    REQUIRE_STACK(env);
    struct Case {
        std::string TunnelTarget::*field;
        std::string value;
        TunnelStart outcome;
    };
    const Case wrong[] = {
        {&TunnelTarget::hostKey, "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", TunnelStart::HostKeyRefused},
        {&TunnelTarget::password, "not-the-password", TunnelStart::Failed},
    };
    for (const Case& c : wrong) {
        TunnelTarget t = StackTarget(env, 29102);
        t.*c.field = c.value;
        CPlinkProcess process;
        EXPECT_EQ(process.Start(t), c.outcome) << c.value;
        EXPECT_EQ(process.ProcessId(), -1) << c.value;
    }
}

// kill(pid, 0) still succeeds on a zombie, so the -1 shows that the first plink has ended and been
// reaped. An identical command line shows that the restart reused every saved value.
TEST(TunnelStack, RestartWithANullHostReusesTheSavedValuesAndEndsTheOldPlink)
{
    REQUIRE_STACK(env);
    ASSERT_TRUE(StartStackTunnel(env, 29104));
    const pid_t first = TunnelProcess().ProcessId();
    const std::string firstCommandLine = CommandLine(first);

    ASSERT_TRUE(StartTunnel(nullptr, 0, nullptr, nullptr, 0, nullptr));
    const pid_t second = TunnelProcess().ProcessId();
    EXPECT_NE(second, first);
    EXPECT_EQ(kill(first, 0), -1) << "the old plink still runs or was not reaped";
    EXPECT_EQ(CommandLine(second), firstCommandLine);
    EXPECT_EQ(QueryOne(env, 29104, "select 1"), "1");
}

// A plink killed from outside (or ended by itself) is reaped when it ends,
// not left a zombie until the next sign-in looks at the tunnel.
TEST(TunnelStack, APlinkKilledFromOutsideIsReapedWhenItEnds)
{
    REQUIRE_STACK(env);
    ASSERT_TRUE(StartStackTunnel(env, 29108));
    const pid_t plink = TunnelProcess().ProcessId();
    // Without this precondition a zombie left over from an earlier test would make the wait below
    // meaningless.
    ASSERT_EQ(ZombieChildren(), 0);
    ASSERT_EQ(kill(plink, SIGKILL), 0);
    // Polls every 10 ms for at most 15 s, until the process is gone and no zombie child remains;
    // the expectations after the loop report a timeout.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while ((kill(plink, 0) == 0 || ZombieChildren() != 0) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ZombieChildren(), 0);
    EXPECT_EQ(kill(plink, 0), -1) << "plink is still there, as a zombie";
    TunnelProcess().Stop();
}

// Both restarts run at the same time; both must succeed, and exactly one plink child must remain,
// so each restart replaces the tunnel instead of adding a second one.
TEST(TunnelStack, ConcurrentRestartsTakeTurnsAndLeaveOnePlink)
{
    REQUIRE_STACK(env);
    ASSERT_TRUE(StartStackTunnel(env, 29105));
    bool results[2] = {false, false};
    std::thread a([&] { results[0] = StartTunnel(nullptr, 0, nullptr, nullptr, 0, nullptr); });
    std::thread b([&] { results[1] = StartTunnel(nullptr, 0, nullptr, nullptr, 0, nullptr); });
    a.join();
    b.join();
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    EXPECT_EQ(PlinkChildren(), 1);
    EXPECT_EQ(QueryOne(env, 29105, "select 1"), "1");
}

// Restarts for failed connections come 5 s apart at first, twice as far
// after each, never more than a minute apart, and 5 s again after two quiet
// minutes. Each restart that is not deferred starts a new plink.
TEST(TunnelStack, RestartsForFailedConnectionsSpreadOut)
{
    using namespace std::chrono_literals;
    REQUIRE_STACK(env);
    // A default-constructed time_point is the clock's epoch. The session reads the time only
    // through the lambda, so the test moves time by assigning now, without sleeping.
    const CTunnelSession::Clock::time_point start;
    CTunnelSession::Clock::time_point now = start;
    CPlinkProcess process;
    CTunnelSession session(process, [&now] { return now; });
    ASSERT_EQ(session.Open(StackTarget(env, 29107)), TunnelStart::Running);

    struct Step {
        std::chrono::milliseconds at;  // since the first restart
        bool starts;                   // else deferred
    };
    const Step steps[] = {
        {0ms, true},  // the next one 5 s after it
        {4'999ms, false},
        {5'000ms, true},  // 10 s
        {14'999ms, false},
        {15'000ms, true},  // 20 s
        {34'999ms, false},
        {35'000ms, true},  // 40 s
        {74'999ms, false},
        {75'000ms, true},  // a minute, the longest
        {134'999ms, false},
        {135'000ms, true},  // a minute again
        {254'999ms, true},  // quiet for less than two minutes: a minute still
        {259'999ms, false},
        {374'999ms, true},  // two quiet minutes: 5 s again
        {379'998ms, false},
        {379'999ms, true},
    };
    for (const Step& step : steps) {
        now = start + step.at;
        // Restart is given the generation the caller saw. Worked case: the start at 135 s sets the
        // next at 195 s; at 254.999 s the gap since then is 119.999 s, under two minutes, so the
        // wait stays a minute (next at 314.999 s); at 374.999 s the gap is a full 120 s, so it
        // drops back to 5 s and 379.999 s starts.
        const unsigned generation = session.Generation();
        const TunnelStart outcome = session.Restart(generation);
        EXPECT_EQ(outcome, step.starts ? TunnelStart::Running : TunnelStart::Deferred) << step.at.count() << " ms";
        EXPECT_EQ(session.Generation(), generation + (step.starts ? 1 : 0)) << step.at.count() << " ms";
    }
}

// other holds 29106 with its own plink. The second start must report PortTaken without keeping a
// process, and Listener tells the port's owner apart from someone else.
TEST(TunnelStack, ALocalPortTakenBySomeoneElseIsRefused)
{
    REQUIRE_STACK(env);
    CPlinkProcess other;
    ASSERT_EQ(other.Start(StackTarget(env, 29106)), TunnelStart::Running);
    CPlinkProcess process;
    EXPECT_EQ(process.Start(StackTarget(env, 29106)), TunnelStart::PortTaken);
    EXPECT_EQ(process.ProcessId(), -1);
    EXPECT_EQ(other.Listener(29106), PortListener::Owner);
    EXPECT_EQ(process.Listener(29106), PortListener::Other);
}

} // namespace
