#include "Tunnel.h"

#include <gtest/gtest.h>

namespace {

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
    const Case refused[] = {
        {&TunnelTarget::host, "-oProxyCommand=sh"}, {&TunnelTarget::host, "db example"},
        {&TunnelTarget::host, ""},                  {&TunnelTarget::user, "-load"},
        {&TunnelTarget::user, "vorn\ttunnel"},      {&TunnelTarget::hostKey, ""},
        {&TunnelTarget::hostKey, "-v"},
    };
    EXPECT_TRUE(IsSafeTunnelTarget(Target()));
    for (const Case& c : refused) {
        TunnelTarget t = Target();
        t.*c.field = c.value;
        EXPECT_FALSE(IsSafeTunnelTarget(t)) << '"' << c.value << '"';
    }
}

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
    TunnelTarget t = Target();
    t.localPort = 29132;
    t.password.assign(100 * 1024, 'p');
    EXPECT_EQ(process.Start(t), TunnelStart::TargetRefused);
    EXPECT_EQ(process.ProcessId(), -1);
}

TEST(Tunnel, RecognisesPlinksHostKeyRefusals)
{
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
