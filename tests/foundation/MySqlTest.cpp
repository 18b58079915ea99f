// The client wrapper without a server: connect attempts, statements on a
// handle that never connected, and how values enter statements.
#include "MySql.h"
#include "SqlText.h"

#include "CodePage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

struct Connection {
    explicit Connection(TunnelRestart restart = [] { return true; }) : db(CreateMySQL(std::move(restart))) {}
    ~Connection() { db->Release(); }
    IMySQL* db;
};

TEST(MySql, ConnectGivesUpAfterFourAttemptsRestartingTheTunnelAfterEach)
{
    int restarts = 0;
    Connection connection([&] {
        ++restarts;
        return true;
    });
    try {
        connection.db->Connect("127.0.0.1", ClosedPort(), "vorn", "secret");
        FAIL() << "connected to a closed port";
    } catch (const CMySQLError& e) {
        EXPECT_TRUE(IsConnectionFailure(e.code)) << e.code << " " << e.message;
    }
    EXPECT_EQ(restarts, 4);
}

TEST(MySql, StatementsOnAHandleThatNeverConnectedFailCleanly)
{
    Connection connection;
    EXPECT_THROW(connection.db->Execute("delete from word"), CMySQLError);
    EXPECT_THROW(connection.db->Query("select 1"), CMySQLError);
    connection.db->Close();
    connection.db->Close();
    EXPECT_THROW(connection.db->SelectDb("vorn"), CMySQLError);
}

TEST(MySql, ValuesAreQuotedEscapedAndSentAsUtf8)
{
    Connection connection;
    const std::string gbkTrailBackslash = "\x81\x5C";  // U+4E57 in GBK
    CSqlText sql(*connection.db);
    sql << "select " << Quote(gbkTrailBackslash + "'") << ", " << -5 << ", " << 4000000000u << ", "
        << Quote("a\\b") << Quote(nullptr);
    EXPECT_EQ(std::string(sql.c_str()), "select '\xE4\xB9\x97\\'', -5, 4000000000, 'a\\\\b'''");
}

TEST(MySql, ErrorsCarryProgramTextInItsCodePage)
{
    CMySQLError error(L"列索引号越界", 0);
    EXPECT_EQ(error.message, codepage::WideToAnsi(L"列索引号越界"));
    EXPECT_EQ(CMySQLError(static_cast<const char*>(nullptr), 7).message, "");
}

} // namespace
