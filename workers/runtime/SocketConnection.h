#pragma once

#include "HostResolver.h"

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <vector>

// One non-blocking TCP connection that its owner thread drives with blocking
// calls, each bounded by a time limit, and that any other thread can
// interrupt. An interrupt wakes the owner and shuts the socket down but
// never closes it: a blocked receive would not notice a close, and the fd
// number could be reused under the owner. Only the owner closes.
class CSocketConnection {
public:
    CSocketConnection();
    CSocketConnection(const CSocketConnection&) = delete;
    CSocketConnection& operator=(const CSocketConnection&) = delete;
    ~CSocketConnection();

    // Owner, after Close: tries the endpoints in order.
    bool Connect(const std::vector<Endpoint>& endpoints, int timeoutMs);
    // Owner: everything or false. Never raises SIGPIPE.
    bool SendAll(const char* data, std::size_t size, int idleTimeoutMs);
    // Owner: bytes received (> 0), 0 when the peer closed, -1 on an error,
    // an interrupt or idleTimeoutMs without any byte.
    ssize_t Receive(char* buffer, std::size_t size, int idleTimeoutMs);
    // Owner: closes the socket and forgets any interrupt.
    void Close();

    // Any thread: makes the owner's current or next wait fail at once, until
    // the next Close.
    void Interrupt();

private:
    // Waits until the socket is ready for `events` or the wake-up comes.
    bool WaitFor(short events, int timeoutMs);
    bool ConnectTo(const Endpoint& endpoint, int timeoutMs);
    void CloseSocket();

    const int wakeUp_;  // an eventfd, readable after Interrupt
    std::mutex fdLock_;  // the owner changes fd_ under it; Interrupt reads it under it
    int fd_ = -1;
};
