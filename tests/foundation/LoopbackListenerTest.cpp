// Who listens on a loopback port: the kernel's tables as text, and real
// sockets of this process.
#include "LoopbackListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The header row of a kernel TCP table; the parser has to skip it.
constexpr char kTitles[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// A row as the kernel writes it; addresses as a little-endian machine
// prints them.
std::string Row(const std::string& local, const std::string& state, unsigned long inode)
{
    // Column order as in the kernel table: slot, local address, remote address, state, queues,
    // timers, uid, timeout, and then the inode that the parser returns.
    return "   0: " + local + " 00000000:0000 " + state + " 00000000:00000000 00:00000000 00000000  1000        0 " +
           std::to_string(inode) + " 1 0000000000000000 100 0 0 10 0\n";
}

TEST(LoopbackListener, FindsTheListenersThatTake127001OnThePort)
{
    const std::string tcp = kTitles + Row("0100007F:270F", "0A", 11) +  // 127.0.0.1:9999
                            Row("00000000:270F", "0A", 12) +            // any address
                            Row("0200007F:270F", "0A", 13) +            // 127.0.0.2
                            Row("0100007F:270F", "01", 14) +            // a connection, not a listener
                            Row("0100007F:2710", "0A", 15);             // port 10000
    EXPECT_EQ(LoopbackListenersIn(tcp, false, 9999), (std::vector<unsigned long>{11, 12}));

    const std::string tcp6 = kTitles + Row("00000000000000000000000000000000:270F", "0A", 21) +  // ::
                             Row("0000000000000000FFFF00000100007F:270F", "0A", 22) +            // ::ffff:127.0.0.1
                             Row("00000000000000000000000001000000:270F", "0A", 23) +            // ::1
                             Row("0000000000000000FFFF00000200007F:270F", "0A", 24);             // ::ffff:127.0.0.2
    EXPECT_EQ(LoopbackListenersIn(tcp6, true, 9999), (std::vector<unsigned long>{21, 22}));
    // A row that does not parse yields no inode rather than failing.
    EXPECT_TRUE(LoopbackListenersIn(kTitles + std::string("garbage\n"), false, 9999).empty());
}

// A listening socket of this process on a free port.
struct Listener {
    explicit Listener(int family)
    {
        fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed storage leaves port 0, so bind gets a free port from the kernel and
        // getsockname reads it back.
        sockaddr_storage storage{};
        socklen_t size = 0;
        if (family == AF_INET) {
            auto* address = reinterpret_cast<sockaddr_in*>(&storage);
            address->sin_family = AF_INET;
            address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *address;
        } else {
            auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
            address->sin6_family = AF_INET6;
            // The IPv6 socket binds the any address, which the earlier case showed also takes
            // 127.0.0.1.
            address->sin6_addr = in6addr_any;
            size = sizeof *address;
        }
        bind(fd, reinterpret_cast<sockaddr*>(&storage), size);
        listen(fd, 1);
        getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size);
        port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&storage)->sin_port
                                       : reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    }
    ~Listener() { close(fd); }
    int fd;
    unsigned short port;
};

TEST(LoopbackListener, TellsTheOwnerFromAnyOtherProcess)
{
    for (int family : {AF_INET, AF_INET6}) {
        unsigned short port = 0;
        {
            Listener ours(family);
            port = ours.port;
            // The socket's owner is told apart from the parent process and from pid -1, which both
            // see another listener.
            EXPECT_EQ(WhoListens(port, getpid()), PortListener::Owner) << family;
            EXPECT_EQ(WhoListens(port, getppid()), PortListener::Other) << family;
            EXPECT_EQ(WhoListens(port, -1), PortListener::Other) << family;
        }
        // Once the listener's scope closes the socket, nobody listens on the port.
        EXPECT_EQ(WhoListens(port, getpid()), PortListener::None) << family;
    }
}

} // namespace
