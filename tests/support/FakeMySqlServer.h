#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// A listener that poses as a MySQL server to see what a client gives away:
// it greets every connection with a request for the clear-text password
// exchange (in the greeting itself, or by switching to it after the
// client's first answer) and records every byte the client sends.
enum class ClearTextAsk { InGreeting, BySwitch };

// Serves the connections that reach the listening socket, one after the
// other, until the socket is shut down; hands each client's bytes to
// `record` as they come.
void ServeFakeMySql(int listenFd, ClearTextAsk ask, const std::function<void(std::string_view)>& record);

// The same on a thread of this process, on a free loopback port.
class FakeMySqlServer {
public:
    explicit FakeMySqlServer(ClearTextAsk ask);
    ~FakeMySqlServer();
    FakeMySqlServer(const FakeMySqlServer&) = delete;
    FakeMySqlServer& operator=(const FakeMySqlServer&) = delete;

    unsigned short Port() const { return port_; }
    // Everything clients have sent so far.
    std::string Received() const;

private:
    int listenFd_ = -1;
    unsigned short port_ = 0;
    mutable std::mutex lock_;
    std::string received_;
    std::thread thread_;
};
