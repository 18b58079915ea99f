// The client wrapper without a server: connect attempts, statements on a
// handle that never connected, and how values enter statements.
#include "MySql.h"
#include "SqlText.h"

#include "CodePage.h"
#include "FakeMySqlServer.h"

#include <errmsg.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// A loopback port on which nothing listens.
unsigned short ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// A socket listening on a loopback port of the kernel's choice; nothing
// accepts on it unless the test does.
struct ListeningSocket {
    ListeningSocket()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        listen(fd, 8);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~ListeningSocket() { close(fd); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    int fd = socket(AF_INET, SOCK_STREAM, 0);
    unsigned short port = 0;
};

// A tunnel whose listener is always ours (or, when told, another's),
// counting the restarts asked of it and noting when each came.
struct FakeTunnel final : ITunnelLink {
    State Inspect(unsigned short) override { return {generation, listener}; }
    TunnelStart Restart(unsigned failedGeneration) override
    {
        restartsFor.push_back(failedGeneration);
        restartedAt.push_back(std::chrono::steady_clock::now());
        ++generation;
        return restart;
    }
    unsigned generation = 7;
    PortListener listener = PortListener::Owner;
    TunnelStart restart = TunnelStart::Running;
    std::vector<unsigned> restartsFor;
    std::vector<std::chrono::steady_clock::time_point> restartedAt;
};

struct Connection {
    explicit Connection(ITunnelLink& tunnel) : db(CreateMySQL(tunnel)) {}
    ~Connection() { db->Release(); }
    IMySQL* db;
};

class MySql : public ::testing::Test {
protected:
    void TearDown() override { SetMySqlTimeouts(MySqlTimeouts{}); }

    // The error of a Connect that must fail.
    CMySQLError FailedConnect(unsigned short port, const char* password = "secret")
    {
        Connection connection(tunnel);
        try {
            connection.db->Connect("127.0.0.1", port, "vorn", password);
        } catch (const CMySQLError& e) {
            return e;
        }
        ADD_FAILURE() << "connected to port " << port;
        return CMySQLError("", 0);
    }

    FakeTunnel tunnel;
};

TEST_F(MySql, ConnectGivesUpAfterFourAttemptsRestartingTheTunnelItWentThroughAfterEach)
{
    const CMySQLError e = FailedConnect(ClosedPort());
    EXPECT_TRUE(IsConnectionFailure(e.code)) << e.code << " " << e.message;
    EXPECT_EQ(tunnel.restartsFor, (std::vector<unsigned>{7, 8, 9, 10}));
}

TEST_F(MySql, AListenerThatIsNotTheTunnelsGetsNoConnection)
{
    FakeMySqlServer other(ClearTextAsk::BySwitch);
    tunnel.listener = PortListener::Other;
    const CMySQLError e = FailedConnect(other.Port());
    EXPECT_EQ(e.message, codepage::WideToAnsi(TunnelRefusalText(TunnelStart::PortTaken, other.Port())));
    EXPECT_EQ(e.code, kTunnelRefusedError);
    EXPECT_TRUE(tunnel.restartsFor.empty());
    EXPECT_EQ(other.Received(), "");
}

TEST_F(MySql, ATunnelRefusalEndsTheConnectAtOnceWithItsText)
{
    tunnel.restart = TunnelStart::HostKeyRefused;
    const CMySQLError e = FailedConnect(ClosedPort());
    EXPECT_EQ(e.message, codepage::WideToAnsi(L"无法验证服务器的身份（主机密钥不符），已停止连接。"));
    EXPECT_EQ(tunnel.restartsFor.size(), 1u);
}

TEST_F(MySql, NoTunnelListeningRestartsItWithoutConnecting)
{
    tunnel.listener = PortListener::None;
    FailedConnect(ClosedPort());
    EXPECT_EQ(tunnel.restartsFor.size(), 4u);
}

// Each attempt waits for the greeting as long as the connect time-out set,
// not as long as a statement's read may take: a frozen server (or a hung
// tunnel) fails each attempt within the connect's bound.
TEST_F(MySql, AListenerThatNeverAnswersFailsTheConnectWithinItsTimeouts)
{
    ListeningSocket silent;  // the kernel accepts for it; no greeting ever comes
    SetMySqlTimeouts({1, 30, 30});
    auto attemptStart = std::chrono::steady_clock::now();
    const CMySQLError e = FailedConnect(silent.port);
    EXPECT_EQ(e.code, CR_SERVER_LOST) << e.message;
    ASSERT_EQ(tunnel.restartsFor.size(), 4u);
    for (const auto restarted : tunnel.restartedAt) {
        const auto took = restarted - attemptStart;
        EXPECT_GE(took, std::chrono::seconds(1));
        EXPECT_LT(took, std::chrono::seconds(15));
        attemptStart = restarted;
    }
}

// What plink does when the database behind a working tunnel is down: it
// takes the connection and closes it at once. A new plink would not mend
// that, so none is asked for.
TEST_F(MySql, AConnectionTakenAndClosedAtOnceIsNoTunnelFailure)
{
    ListeningSocket closing;
    std::thread closer([&closing] {
        const int taken = accept(closing.fd, nullptr, nullptr);
        if (taken >= 0)
            close(taken);
    });
    const CMySQLError e = FailedConnect(closing.port);
    closer.join();
    EXPECT_TRUE(IsConnectionFailure(e.code)) << e.code << " " << e.message;
    EXPECT_TRUE(tunnel.restartsFor.empty());
}

TEST_F(MySql, ARestartTheTunnelDefersEndsTheConnectAtOnce)
{
    tunnel.listener = PortListener::None;
    tunnel.restart = TunnelStart::Deferred;
    const CMySQLError e = FailedConnect(ClosedPort());
    EXPECT_EQ(e.message, codepage::WideToAnsi(L"SSH 隧道没有打开，无法连接数据库。"));
    EXPECT_EQ(tunnel.restartsFor.size(), 1u);
}

TEST_F(MySql, AServerAskingForTheClearTextPasswordGetsNone)
{
    for (ClearTextAsk ask : {ClearTextAsk::InGreeting, ClearTextAsk::BySwitch}) {
        FakeMySqlServer server(ask);
        const CMySQLError e = FailedConnect(server.Port(), "Clear-Text-Never-1");
        EXPECT_FALSE(e.message.empty());
        EXPECT_TRUE(tunnel.restartsFor.empty()) << "a refused exchange is no lost connection";
        EXPECT_EQ(server.Received().find("Clear-Text-Never-1"), std::string::npos) << e.message;
        if (ask == ClearTextAsk::BySwitch) {
            EXPECT_NE(server.Received().find("vorn"), std::string::npos) << "the client answered the greeting";
        }
    }
}

TEST_F(MySql, StatementsOnAHandleThatNeverConnectedFailCleanly)
{
    Connection connection(tunnel);
    EXPECT_THROW(connection.db->Execute("delete from word"), CMySQLError);
    EXPECT_THROW(connection.db->Query("select 1"), CMySQLError);
    connection.db->Close();
    connection.db->Close();
    EXPECT_THROW(connection.db->SelectDb("vorn"), CMySQLError);
}

TEST_F(MySql, ValuesAreQuotedEscapedAndSentAsUtf8)
{
    Connection connection(tunnel);
    const std::string gbkTrailBackslash = "\x81\x5C";  // U+4E57 in GBK
    CSqlText sql(*connection.db);
    sql << "select " << Quote(gbkTrailBackslash + "'") << ", " << -5 << ", " << 4000000000u << ", "
        << Quote("a\\b") << Quote(nullptr);
    EXPECT_EQ(std::string(sql.c_str()), "select '\xE4\xB9\x97\\'', -5, 4000000000, 'a\\\\b'''");
}

TEST_F(MySql, ErrorsCarryProgramTextInItsCodePage)
{
    CMySQLError error(L"列索引号越界", 0);
    EXPECT_EQ(error.message, codepage::WideToAnsi(L"列索引号越界"));
    EXPECT_EQ(CMySQLError(static_cast<const char*>(nullptr), 7).message, "");
}

} // namespace
