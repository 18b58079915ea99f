/*
 * Wraps a nonblocking TCP socket whose waits go through poll with a deadline, beside an eventfd
 * that Interrupt, from another thread, uses to wake them. fdLock_ guards setting and closing the
 * descriptor against Interrupt.
 */
#include "SocketConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

CSocketConnection::CSocketConnection() : wakeUp_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CSocketConnection::~CSocketConnection()
{
    CloseSocket();
    if (wakeUp_ >= 0)
        close(wakeUp_);
}

bool CSocketConnection::Connect(const std::vector<Endpoint>& endpoints, int timeoutMs)
{
    for (const Endpoint& endpoint : endpoints) {
        if (ConnectTo(endpoint, timeoutMs))
            return true;
        // A failed endpoint's socket is closed before the next is tried, so only the connected one
        // stays.
        CloseSocket();
    }
    return false;
}

bool CSocketConnection::ConnectTo(const Endpoint& endpoint, int timeoutMs)
{
    const int fd = socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    {
        // Stored under the lock before connecting, so an Interrupt during the connect wait can
        // shut it down.
        std::lock_guard lock(fdLock_);
        fd_ = fd;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) == 0)
        return true;
    if (errno != EINPROGRESS || !WaitFor(POLLOUT, timeoutMs))
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    // Once a nonblocking connect becomes writable, SO_ERROR tells whether it succeeded.
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool CSocketConnection::SendAll(const char* data, std::size_t size, int idleTimeoutMs)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error result instead of a SIGPIPE.
        const ssize_t sent = send(fd_, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(POLLOUT, idleTimeoutMs))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

ssize_t CSocketConnection::Receive(char* buffer, std::size_t size, int idleTimeoutMs)
{
    for (;;) {
        const ssize_t received = recv(fd_, buffer, size, 0);
        // 0 is passed up as is: the peer has closed.
        if (received >= 0)
            return received;
        if (errno != EAGAIN && errno != EINTR)
            return -1;
        if (!WaitFor(POLLIN, idleTimeoutMs))
            return -1;
    }
}

void CSocketConnection::Close()
{
    CloseSocket();
    std::uint64_t count = 0;
    // Draining the eventfd keeps an earlier interrupt from failing the next connection's waits.
    while (read(wakeUp_, &count, sizeof count) > 0) {
    }
}

void CSocketConnection::CloseSocket()
{
    std::lock_guard lock(fdLock_);
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

void CSocketConnection::Interrupt()
{
    std::lock_guard lock(fdLock_);
    if (fd_ >= 0)
        shutdown(fd_, SHUT_RDWR);
    const std::uint64_t one = 1;
    // The eventfd counter stays set until Close drains it, so later waits fail too, including
    // those begun after this call.
    [[maybe_unused]] const ssize_t written = write(wakeUp_, &one, sizeof one);
}

bool CSocketConnection::WaitFor(short events, int timeoutMs)
{
    if (fd_ < 0)
        return false;
    pollfd watched[2] = {{fd_, events, 0}, {wakeUp_, POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = poll(watched, 2, static_cast<int>(std::max<long long>(left.count(), 0)));
        // Succeeds only when the wake-up was not signalled and the socket reported an event; error
        // or hang-up events also count, leaving the following call to report them.
        if (ready > 0)
            return watched[1].revents == 0 && watched[0].revents != 0;
        // After EINTR the time left is recomputed from the fixed deadline; a timeout or any other
        // error fails.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}
