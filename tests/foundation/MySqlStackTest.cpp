// The client wrapper against the real MariaDB through the real tunnel.
#include "DataAccess.h"
#include "MySql.h"
#include "Session.h"
#include "SqlText.h"
#include "StackDataTest.h"
#include "Tunnel.h"

namespace {

// The session's tunnel, counting the restarts asked of it.
struct CountedTunnel final : ITunnelLink {
    // Inspect passes straight through to the session's tunnel, so the wrapper sees the real
    // generation and listener; only Restart is intercepted.
    State Inspect(unsigned short localPort) override { return SessionTunnel().Inspect(localPort); }
    TunnelStart Restart(unsigned failedGeneration) override
    {
        // The count rises before the call is delegated, so a restart that fails or throws is still
        // counted.
        ++restarts;
        return SessionTunnel().Restart(failedGeneration);
    }
    int restarts = 0;
};

// SetUp creates the wrapper only when the base setup neither skipped nor failed; otherwise mysql
// stays null and TearDown has nothing to release.
class MySqlStack : public StackDataTest {
protected:
    void SetUp() override
    {
        StackDataTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // The wrapper gets the counting tunnel, so every restart it asks for shows in
        // tunnel.restarts.
        mysql = CreateMySQL(tunnel);
    }
    void TearDown() override
    {
        if (mysql)
            mysql->Release();
    }

    void Open()
    {
        SignInBinding signIn;
        OpenDatabase(*mysql, signIn);
    }

    CountedTunnel tunnel;
    IMySQL* mysql = nullptr;
};

TEST_F(MySqlStack, ChineseTextGoesInAsUtf8AndComesBackInTheProgramsCodePage)
{
    Open();
    // The keyword ends in the GBK pair 0x81 0x5C, whose trail byte is a backslash. It must reach
    // the server as one UTF-8 character (read back there as 乗) and come back through the wrapper
    // as the same GBK bytes.
    const std::string keyword = Gbk(L"上海种植牙哪家好") + "\x81\x5C";
    mysql->Execute((CSqlText(*mysql) << "insert into word(categoryid, wordname) values(1, " << Quote(keyword) << ")").c_str());
    EXPECT_EQ(db->One("select wordname from word"), "上海种植牙哪家好乗");
    CInterfacePtr<IMySqlQuery> query(mysql->Query("select wordname from word"));
    ASSERT_TRUE(query->FetchRow());
    EXPECT_EQ(TextField(*query, 0), keyword);
}

TEST_F(MySqlStack, FieldsBeyondTheRowThrowAndNullsReadEmpty)
{
    Open();
    db->Exec("insert into word(categoryid, wordname, naturalrank) values(1, 'k', NULL)");
    CInterfacePtr<IMySqlQuery> query(mysql->Query(
        "select wordid, categoryid, wordname, infofingerprint, infofingerprint360, naturalrank, promrank, findtime, "
        "wordtype from word"));
    // Before the first FetchRow there is no current row, and GetField reads empty rather than
    // throwing.
    EXPECT_STREQ(query->GetField(0), "") << "before the first row";
    ASSERT_TRUE(query->FetchRow());
    EXPECT_EQ(query->FieldCount(), 9);
    EXPECT_STREQ(query->GetField(5), "");
    EXPECT_EQ(IntField(*query, 5), 0);
    // With 9 fields the valid indexes are 0 to 8; index 9 must throw the program's own text with
    // code 0, not a server error.
    try {
        query->GetField(9);
        FAIL() << "index 9 of 9 fields did not throw";
    } catch (const CMySQLError& e) {
        EXPECT_EQ(e.message, Gbk(L"列索引号越界"));
        EXPECT_EQ(e.code, 0);
    }
    // Only one row was inserted, so a second fetch finds none.
    EXPECT_FALSE(query->FetchRow());
}

TEST_F(MySqlStack, AStatementWithoutRowsGivesAnEmptyQuery)
{
    Open();
    CInterfacePtr<IMySqlQuery> query(mysql->Query("update word set wordtype=1 where wordid=-1"));
    ASSERT_TRUE(query);
    EXPECT_FALSE(query->FetchRow());
    EXPECT_EQ(query->FieldCount(), 0);
}

TEST_F(MySqlStack, AWrongPasswordIsThrownAtOnceWithoutTouchingTheTunnel)
{
    // The process id is kept to show that the refused sign-in left the running tunnel process in
    // place; 1045 is the server's access-denied code.
    const pid_t plink = TunnelProcess().ProcessId();
    try {
        mysql->Connect("127.0.0.1", GetTunnelPort(), SignInAdmission(CurrentSignIn()).Account().user.c_str(), "wrong");
        FAIL() << "signed in with a wrong password";
    } catch (const CMySQLError& e) {
        EXPECT_EQ(e.code, 1045) << e.message;
    }
    EXPECT_EQ(tunnel.restarts, 0);
    EXPECT_EQ(TunnelProcess().ProcessId(), plink);
}

TEST_F(MySqlStack, AConnectThroughADeadTunnelRestartsItAndGetsThrough)
{
    // The tunnel is stopped first, so the first connect fails and exactly one restart is asked
    // for.
    TunnelProcess().Stop();
    Open();
    EXPECT_EQ(tunnel.restarts, 1);
    EXPECT_GT(TunnelProcess().ProcessId(), 0);
    CInterfacePtr<IMySqlQuery> query(mysql->Query("select database()"));
    ASSERT_TRUE(query->FetchRow());
    EXPECT_EQ(std::string(query->GetField(0)), db->Name());
}

TEST_F(MySqlStack, CloseThenConnectAgainWorks)
{
    Open();
    // The second Close on an already closed handle must not throw.
    mysql->Close();
    mysql->Close();
    Open();
    EXPECT_EQ(mysql->Execute("update word set wordtype=1"), 0);
}

TEST_F(MySqlStack, AnIdQueryWithoutARowGivesMinusOne)
{
    Open();
    // With no row in rule, the id query has nothing to read and InsertedId gives -1.
    EXPECT_EQ(InsertedId(*mysql, "select last_insert_id() from rule limit 1"), -1);
}

} // namespace
