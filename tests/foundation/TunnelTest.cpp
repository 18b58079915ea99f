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

TEST(Tunnel, MissingPlinkGivesFalseAndHoldsNothing)
{
    CPlinkProcess process("/nonexistent/plink");
    TunnelTarget t = Target();
    t.localPort = 29131;
    EXPECT_FALSE(process.Start(t));
    EXPECT_EQ(process.ProcessId(), -1);
}

TEST(Tunnel, RestartWithoutAnEarlierHostGivesFalse)
{
    EXPECT_FALSE(StartTunnel(nullptr, 0, nullptr, nullptr, 0, nullptr));
}

} // namespace
