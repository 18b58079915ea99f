// The connection layer under faults of the tunnel, against the real plink,
// sshd and MariaDB: a plink killed under many threads, a connection whose
// tunnel went away, a frozen tunnel, and another user's listener on the
// tunnel's port.
#include "DBConnection.h"
#include "MySql.h"
#include "Session.h"
#include "StackDataTest.h"
#include "Tunnel.h"
#include "TunnelFaults.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Only catches a hang: recovering takes a few seconds at most.
constexpr auto kHangLimit = std::chrono::seconds(60);

// Waits, within kHangLimit, until `done` holds.
template <class Done>
bool WaitFor(Done done)
{
    // Polls every 10 ms; a false return means the condition never held within kHangLimit.
    const auto deadline = Clock::now() + kHangLimit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class ConnectionFaults : public StackDataTest {
protected:
    // Restores the default timeouts, since one test shortens them for every connection made
    // afterwards.
    void TearDown() override { SetMySqlTimeouts(MySqlTimeouts{}); }

    // Counts rule rows whose name is exactly the given text. The count is returned as the text the
    // server sends.
    std::string RuleCount(const std::string& name)
    {
        return db->One("select count(*) from rule where rulename='" + name + "'");
    }
};

// Readers of their own, each with a connection it keeps.
class Readers {
public:
    // Each of the 16 threads opens its own CDBConnection, so a fault reaches every connection at
    // once.
    static constexpr int kCount = 16;

    explicit Readers(size_t rows)
    {
        for (int t = 0; t < kCount; ++t)
            threads_[t] = std::thread([this, t, rows] { Read(t, rows); });
    }
    // Setting stop_ lets each loop finish its current read; join then waits for all 16.
    ~Readers()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }

    // True when every reader has read all rows since MarkNow was called.
    bool AllReadSinceMark() const
    {
        for (const auto& read : readSinceMark_)
            if (!read)
                return false;
        return true;
    }
    void MarkNow()
    {
        // Flags are cleared before mark_ moves, so a read already under way sees a changed mark
        // and cannot set its flag for the new period.
        for (auto& read : readSinceMark_)
            read = false;
        ++mark_;
    }
    int ShortReads() const { return shortReads_; }

private:
    void Read(int t, size_t rows)
    {
        CDBConnection connection;
        std::vector<RuleRecord> rules;
        while (!stop_) {
            // The mark is taken before the read. A read counts only if no MarkNow happened while
            // it ran, so a read begun before a kill never counts as recovery.
            const int mark = mark_;
            try {
                connection.getRules(rules);
                // A read returning the wrong number of rows is counted as short and never as a
                // success.
                if (rules.size() != rows)
                    ++shortReads_;
                else if (mark == mark_)
                    readSinceMark_[t] = true;
            } catch (const CMySQLError&) {
                // The caller's retry: read again.
            }
        }
    }

    std::array<std::thread, kCount> threads_;
    // Value-initialised, so every flag starts false.
    std::array<std::atomic<bool>, kCount> readSinceMark_{};
    std::atomic<int> mark_{0};
    std::atomic<int> shortReads_{0};
    std::atomic<bool> stop_{false};
};

TEST_F(ConnectionFaults, SixteenThreadsAllReadAgainAfterAPlinkKillWithOneRestart)
{
    constexpr size_t kRules = 20;
    for (size_t i = 0; i < kRules; ++i)
        db->Exec("insert into rule(rulename, rulecontent) values('r" + std::to_string(i) + "', 'c')");
    Readers readers(kRules);
    ASSERT_TRUE(WaitFor([&] { return readers.AllReadSinceMark(); }));

    // The generation is read before the kill, so restarts can be counted exactly: 16 failing
    // threads must cause one restart, not 16.
    const unsigned generation = SessionTunnel().Generation();
    readers.MarkNow();
    // SIGKILL ends plink without any chance to clean up, while the readers are mid-query.
    ASSERT_EQ(kill(TunnelProcess().ProcessId(), SIGKILL), 0);
    const auto killed = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return readers.AllReadSinceMark(); })) << "some threads never read again";
    RecordProperty("recoveredMs", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       Clock::now() - killed)
                                                       .count()));

    EXPECT_EQ(SessionTunnel().Generation(), generation + 1) << "one restart, not one per thread";
    EXPECT_EQ(PlinkChildren(), 1);
    EXPECT_EQ(readers.ShortReads(), 0);
    EXPECT_EQ(db->One("select count(*) from rule"), std::to_string(kRules));
}

TEST_F(ConnectionFaults, AHolderWhoseTunnelWasRestartedReopensBeforeItsNextStatement)
{
    CDBConnection connection;
    std::vector<RuleRecord> rules;
    connection.getRules(rules);
    // Another thread's restart ends the plink this connection went through.
    ASSERT_TRUE(StartTunnel(nullptr, 0, nullptr, nullptr, 0, nullptr));

    EXPECT_GT(connection.insertRule("after-restart", "c"), 0);
    EXPECT_EQ(RuleCount("after-restart"), "1");
}

TEST_F(ConnectionFaults, AFrozenTunnelFailsTheCallWithinTheTimeoutAndTheStatementIsNotRepeated)
{
    // Shortens the database timeouts to 2 seconds each, so a frozen tunnel fails the call quickly;
    // TearDown restores them.
    SetMySqlTimeouts({2, 2, 2});
    CDBConnection connection;
    std::vector<RuleRecord> rules;
    connection.getRules(rules);
    const pid_t plink = TunnelProcess().ProcessId();
    // SIGSTOP keeps plink alive but silent, so the statement stalls rather than seeing a closed
    // socket.
    ASSERT_EQ(kill(plink, SIGSTOP), 0);

    const auto sent = Clock::now();
    EXPECT_THROW(connection.insertRule("frozen", "c"), CMySQLError);
    const auto failedAfter = Clock::now() - sent;
    RecordProperty("failedAfterMs",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(failedAfter).count()));
    // Thaws plink before the checks so later reads can pass through it again.
    kill(plink, SIGCONT);
    EXPECT_LT(failedAfter, kHangLimit);

    // The insert waited in the thawed tunnel and may still arrive; it must
    // never arrive twice.
    EXPECT_NO_THROW(connection.getRules(rules));
    // Gives the delayed insert up to 3 seconds to land. The check only requires that it never
    // lands twice, so it may not land at all.
    const auto settle = Clock::now() + std::chrono::seconds(3);
    while (RuleCount("frozen") == "0" && Clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(std::stoi(RuleCount("frozen")), 1);
}

TEST_F(ConnectionFaults, AListenerOfAnotherUserAfterPlinkDiedGetsNothing)
{
    CDBConnection connection;
    std::vector<RuleRecord> rules;
    connection.getRules(rules);
    const unsigned short port = GetTunnelPort();
    ASSERT_EQ(kill(TunnelProcess().ProcessId(), SIGKILL), 0);
    // Waits until no loopback listener holds the port, so the ForeignListener below binds the port
    // plink had.
    ASSERT_TRUE(WaitFor([&] { return LoopbackListeners(port).empty(); }));
    ForeignListener other(port, ClearTextAsk::BySwitch);

    try {
        connection.getRules(rules);
        FAIL() << "read through another user's listener";
    } catch (const CMySQLError& e) {
        // The read must be refused with the port-taken text for this port, rather than sending
        // anything to the other listener.
        EXPECT_EQ(e.message, Gbk(TunnelRefusalText(TunnelStart::PortTaken, port).c_str()));
    }
    EXPECT_EQ(other.Received(), "");
    // No new plink is started while the port is held by someone else.
    EXPECT_EQ(PlinkChildren(), 0);
}

} // namespace
