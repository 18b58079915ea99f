/*
 * Tests the tunnel's parts that need no server: the plink argument vector, the refusal of values
 * plink would misread, and start outcomes when the plink binary is missing or cannot be fed. A
 * CTunnelSession is checked for deferring a restart that follows another, and the refusal helpers
 * for classifying plink's error text. The Listeners class holds loopback ports open so that
 * ChooseTunnelPort has to step past them along its grid of eight.
 */
#include "Tunnel.h"

#include "Session.h"
#include "TunnelPorts.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Another program's listeners on loopback ports, while it lives.
class Listeners {
public:
    // Binds and listens on each port on loopback for the object's lifetime. A bind that fails is
    // recorded as a test failure rather than thrown, and the destructor's close releases every
    // port at the end of the scope.
    explicit Listeners(const std::vector<unsigned short>& ports)
    {
        for (unsigned short port : ports) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // An earlier holder of the port's block may leave connections
            // in TIME_WAIT on it.
            const int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << port << " " << std::strerror(errno);
            EXPECT_EQ(listen(fd, 1), 0) << port;
            fds_.push_back(fd);
        }
    }
    ~Listeners()
    {
        for (int fd : fds_)
            close(fd);
    }

private:
    std::vector<int> fds_;
};

// Fixed values that pass IsSafeTunnelTarget; tests that really start a process overwrite localPort
// with a port of their own.
TunnelTarget Target()
{
    TunnelTarget t;
    t.host = "db.example.org";
    t.user = "vorntunnel";
    t.password = "never-on-the-command-line";
    t.hostKey = "SHA256:YIS9JljqqVYwzFjhdNC39Yeuck9mKi0UYm7v2fPcl+4";
    t.remotePort = 3306;
    t.localPort = 9999;
    return t;
}

TEST(Tunnel, PlinkArgumentsPinTheHostKeyAndReadThePasswordFromAFile)
{
    const std::vector<std::string> expected = {"plink",
                                               "-ssh",
                                               "-batch",
                                               "-N",
                                               "-P",
                                               "9999",
                                               "-hostkey",
                                               "SHA256:YIS9JljqqVYwzFjhdNC39Yeuck9mKi0UYm7v2fPcl+4",
                                               "-pwfile",
                                               "/dev/fd/3",
                                               "-L",
                                               "127.0.0.1:9999:127.0.0.1:3306",
                                               "vorntunnel@db.example.org"};
    EXPECT_EQ(PlinkArguments(Target(), "/dev/fd/3"), expected);
}

TEST(Tunnel, RefusesWordsPlinkWouldMisread)
{
    struct Case {
        std::string TunnelTarget::*field;
        std::string value;
    };
    // Each value either starts with '-', which plink would take as an option, holds a blank or a
    // tab, which would split a word, or is an empty host or host key.
    const Case refused[] = {
        {&TunnelTarget::host, "-oProxyCommand=sh"}, {&TunnelTarget::host, "db example"},
        {&TunnelTarget::host, ""},                  {&TunnelTarget::user, "-load"},
        {&TunnelTarget::user, "vorn\ttunnel"},      {&TunnelTarget::hostKey, ""},
        {&TunnelTarget::hostKey, "-v"},
    };
    // The unchanged target must pass first, so each refusal below is caused by its one changed
    // field.
    EXPECT_TRUE(IsSafeTunnelTarget(Target()));
    for (const Case& c : refused) {
        TunnelTarget t = Target();
        t.*c.field = c.value;
        EXPECT_FALSE(IsSafeTunnelTarget(t)) << '"' << c.value << '"';
    }
}

// A binary that cannot run gives Failed, not a refusal, and leaves no process id.
TEST(Tunnel, MissingPlinkFailsAndHoldsNothing)
{
    CPlinkProcess process("/nonexistent/plink");
    TunnelTarget t = Target();
    t.localPort = 29131;
    EXPECT_EQ(process.Start(t), TunnelStart::Failed);
    EXPECT_EQ(process.ProcessId(), -1);
}

// Every restart is a login on the server: one asked for right after another
// is deferred. A reopen, or new values, start at once.
TEST(Tunnel, ARestartRightAfterAnotherIsDeferred)
{
    // Reopen adds one to the generation, and the Open with the same values plus the Restart after
    // it add two more (restarted + 3), so a restart following new values is not deferred.
    CPlinkProcess process("/nonexistent/plink");
    CTunnelSession session(process);
    TunnelTarget t = Target();
    t.localPort = 29132;
    EXPECT_EQ(session.Open(t), TunnelStart::Failed);
    EXPECT_EQ(session.Restart(session.Generation()), TunnelStart::Failed);
    const unsigned restarted = session.Generation();
    EXPECT_EQ(session.Restart(restarted), TunnelStart::Deferred);
    EXPECT_EQ(session.Generation(), restarted);

    EXPECT_EQ(session.Reopen(), TunnelStart::Failed);
    EXPECT_EQ(session.Generation(), restarted + 1);
    EXPECT_EQ(session.Open(t), TunnelStart::Failed);
    EXPECT_EQ(session.Restart(session.Generation()), TunnelStart::Failed);
    EXPECT_EQ(session.Generation(), restarted + 3);
}

// The binary does not exist, yet the outcome is TargetRefused rather than Failed: the values are
// checked before any launch is tried.
TEST(Tunnel, AnUnsafeValueIsRefusedBeforePlinkStarts)
{
    CPlinkProcess process("/nonexistent/plink");
    TunnelTarget t = Target();
    t.host = "-oProxyCommand=sh";
    EXPECT_EQ(process.Start(t), TunnelStart::TargetRefused);
}

TEST(Tunnel, APasswordLongerThanThePipeHoldsIsRefusedWithoutWaiting)
{
    // Written before plink runs: a blocking write of it would never end.
    CPlinkProcess process("/bin/sleep");
    // 100 KiB is more than a default Linux pipe buffer holds (64 KiB). The rest of the target is
    // valid, so the size alone must cause the refusal.
    TunnelTarget t = Target();
    t.localPort = 29132;
    t.password.assign(100 * 1024, 'p');
    EXPECT_EQ(process.Start(t), TunnelStart::TargetRefused);
    EXPECT_EQ(process.ProcessId(), -1);
}

TEST(Tunnel, RecognisesPlinksHostKeyRefusals)
{
    // Only the two host-key messages count. A wrong password or a network error does not, even
    // when other lines mention a host key, and empty text is no refusal.
    const std::pair<const char*, bool> cases[] = {
        {"Using username \"vorntunnel\".\nFATAL ERROR: Host key not in manually configured list\n", true},
        {"The host key is not cached for this server:\n  127.0.0.2 (port 9999)\n"
         "Connection abandoned.\nFATAL ERROR: Cannot confirm a host key in batch mode\n",
         true},
        {"Using username \"vorntunnel\".\nAccess denied\nFATAL ERROR: Configured password was not accepted\n", false},
        {"FATAL ERROR: Network error: Connection refused\nthe host key is fine\n", false},
        {"", false},
    };
    for (const auto& [errors, refusal] : cases)
        EXPECT_EQ(IsHostKeyRefusal(errors), refusal) << errors;
}

TEST(Tunnel, OnlyRefusalsEndASignInAndEachHasAText)
{
    // These three outcomes, and neither Running nor Failed, end a sign-in, and each must have a
    // text; the port's text names the loopback address with that port.
    for (TunnelStart outcome : {TunnelStart::HostKeyRefused, TunnelStart::PortTaken, TunnelStart::TargetRefused}) {
        EXPECT_TRUE(IsRefusal(outcome));
        EXPECT_FALSE(TunnelRefusalText(outcome, 9999).empty());
    }
    EXPECT_NE(TunnelRefusalText(TunnelStart::PortTaken, 10007).find(L"127.0.0.1:10007"), std::wstring::npos);
    EXPECT_FALSE(IsRefusal(TunnelStart::Running));
    EXPECT_FALSE(IsRefusal(TunnelStart::Failed));
}

TEST(Tunnel, RestartWithoutAnEarlierHostGivesFalse)
{
    EXPECT_FALSE(StartTunnel(nullptr, 0, nullptr, nullptr, 0, nullptr));
}

} // namespace

// Before a sign-in the tunnel's port moves on along its grid past ports
// another program listens on, so that a second instance of the program
// starts its own tunnel at once; a free port stays, and the look ahead is
// bounded (the tunnel's start then refuses the port taken).
TEST(Tunnel, TheTunnelPortPassesOverPortsOthersListenOn)
{
    // Starts from the process's own block. A free first port is kept, and ChooseTunnelPort also
    // stores its choice, as GetTunnelPort shows.
    MoveTunnelPortToOwnBlock();
    const unsigned short first = GetTunnelPort();
    CPlinkProcess process("/nonexistent/plink");
    EXPECT_EQ(ChooseTunnelPort(process), first);
    EXPECT_EQ(GetTunnelPort(), first);
    {
        // With first and first+8 taken, the choice moves two grid steps to first+16, and a second
        // call keeps it there.
        const Listeners taken({first, static_cast<unsigned short>(first + 8)});
        EXPECT_EQ(ChooseTunnelPort(process), static_cast<unsigned short>(first + 16));
        EXPECT_EQ(ChooseTunnelPort(process), static_cast<unsigned short>(first + 16)) << "a free port stays";
    }
    MoveTunnelPortToOwnBlock();
    std::vector<unsigned short> all;
    // Takes one spot more than the look-ahead covers, so no port within reach is free. The choice
    // then stops at the last spot looked at, first + 8 * (kTunnelPortChoices - 1).
    for (int spot = 0; spot < kTunnelPortChoices + 1; ++spot)
        all.push_back(static_cast<unsigned short>(first + 8 * spot));
    const Listeners taken(all);
    const unsigned short last = static_cast<unsigned short>(first + 8 * (kTunnelPortChoices - 1));
    EXPECT_EQ(ChooseTunnelPort(process), last);
    TunnelTarget target = Target();
    target.localPort = last;
    // PortTaken comes even though the binary is missing, so the port is checked before plink is
    // launched.
    EXPECT_EQ(process.Start(target), TunnelStart::PortTaken);
    // Moves the port back to its block for whatever runs next in this process.
    MoveTunnelPortToOwnBlock();
}
