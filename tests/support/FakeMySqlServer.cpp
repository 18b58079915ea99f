/*
 * Poses as a MySQL server to capture what a client sends while logging in. Each connection gets a
 * protocol 10 greeting naming either the clear-text or the native plugin. In the native case, the
 * client's first packet is answered with a request to switch to clear text. ServeFakeMySql handles
 * one client at a time on a given listening socket and passes every received chunk to the record
 * callback. FakeMySqlServer runs it on its own thread, collects the chunks under a mutex and stops
 * it by shutting the listening socket down.
 */
#include "FakeMySqlServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace {

constexpr char kClearText[] = "mysql_clear_password";
constexpr char kNative[] = "mysql_native_password";
constexpr int kQuietMs = 2000;

// Frames a payload with a 4-byte header: the length as three little-endian bytes, then the
// sequence number; a 5-byte payload with sequence 2 gets 05 00 00 02.
std::string Packet(uint8_t sequence, const std::string& payload)
{
    const size_t size = payload.size();
    std::string packet{static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF),
                       static_cast<char>((size >> 16) & 0xFF), static_cast<char>(sequence)};
    return packet + payload;
}

// Protocol 10 greeting offering the secure exchange and plugins.
std::string Greeting(const char* plugin)
{
    // The flags go out in two halves: the low 16 bits before the character set and status, the
    // high 16 after.
    constexpr uint32_t kCapabilities = 0x1 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x80000;
    std::string g = "\x0a";
    g += std::string("5.5.5-10.11.19-MariaDB") + '\0';
    g += std::string("\x07\x00\x00\x00", 4);  // connection id
    g += std::string("abcdefgh") + '\0';      // first part of the challenge
    g += static_cast<char>(kCapabilities & 0xFF);
    g += static_cast<char>((kCapabilities >> 8) & 0xFF);
    g += '\x21';                      // utf8
    g += std::string("\x02\x00", 2);  // status: autocommit
    g += static_cast<char>((kCapabilities >> 16) & 0xFF);
    g += static_cast<char>((kCapabilities >> 24) & 0xFF);
    // 21 counts both parts of the challenge, 8 and 12 bytes, plus the final terminator.
    g += static_cast<char>(21);  // challenge length
    g += std::string(10, '\0');
    g += std::string("ijklmnopqrst") + '\0';
    g += std::string(plugin) + '\0';
    return Packet(0, g);
}

void SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a departed client into an error return instead of SIGPIPE;
        // any error or zero-byte send abandons the rest.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

void Converse(int client, ClearTextAsk ask, const std::function<void(std::string_view)>& record)
{
    SendAll(client, Greeting(ask == ClearTextAsk::InGreeting ? kClearText : kNative));
    bool switched = ask == ClearTextAsk::InGreeting;
    char buffer[4096];
    pollfd wait{client, POLLIN, 0};
    // The conversation ends after 2 seconds with nothing to read, or when the client closes or
    // fails.
    while (poll(&wait, 1, kQuietMs) == 1) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        record(std::string_view(buffer, static_cast<size_t>(n)));
        if (!switched) {
            // The client's answer was packet 1; ask it to start again in clear.
            SendAll(client, Packet(2, std::string("\xfe") + kClearText + '\0'));
            switched = true;
        }
    }
}

} // namespace

void ServeFakeMySql(int listenFd, ClearTextAsk ask, const std::function<void(std::string_view)>& record)
{
    for (;;) {
        const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Fails once the destructor shuts the socket down, which ends the loop and with it the
        // serving thread.
        if (client < 0)
            return;
        Converse(client, ask, record);
        close(client);
    }
}

// Binding with port 0 lets the kernel pick a free port, which getsockname reads back into port_.
FakeMySqlServer::FakeMySqlServer(ClearTextAsk ask) : listenFd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listenFd_, 8) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the fake MySQL server cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, ask] {
        // The callback runs on the serving thread, so received_ is touched only under lock_, as in
        // Received().
        ServeFakeMySql(listenFd_, ask, [this](std::string_view bytes) {
            std::lock_guard guard(lock_);
            received_.append(bytes);
        });
    });
}

FakeMySqlServer::~FakeMySqlServer()
{
    // The blocked accept then fails and the thread returns; a conversation in progress still runs
    // to its 2-second quiet end before join returns, and only then is the descriptor closed.
    shutdown(listenFd_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    close(listenFd_);
}

std::string FakeMySqlServer::Received() const
{
    std::lock_guard guard(lock_);
    return received_;
}
