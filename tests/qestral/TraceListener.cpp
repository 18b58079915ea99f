/*
 * Runs a TCP listener on a free loopback port with a thread that accepts one connection at a time,
 * reads it to its end and stores the text under a mutex, waking any WaitForTraces caller. The
 * constructor prepares the socket and a wake-up pipe before starting the thread; the destructor
 * writes to the pipe so the thread leaves its poll, then joins it before closing the descriptors.
 */
#include "TraceListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

TraceListener::TraceListener()
{
    // The port is left at zero so the kernel picks a free one, read back later by getsockname.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A failure at any step, socket through pipe, throws, so no thread is started on a half-built
    // listener.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(wakeUp_, O_CLOEXEC) != 0)
        throw std::runtime_error("trace listener: no loopback port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

TraceListener::~TraceListener()
{
    const char stop = 0;
    // One byte makes the pipe readable, which Serve takes as the signal to return; the join comes
    // before the closes so the thread never polls a closed descriptor.
    [[maybe_unused]] const auto written = write(wakeUp_[1], &stop, 1);
    thread_.join();
    close(listener_);
    close(wakeUp_[0]);
    close(wakeUp_[1]);
}

std::string TraceListener::Endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> TraceListener::WaitForTraces(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(lock_);
    // The predicate guards against spurious wakeups; on timeout the texts received so far are
    // returned, possibly fewer than count.
    arrived_.wait_for(lock, limit, [&] { return traces_.size() >= count; });
    return traces_;
}

// One connection at a time, read to its end: a trace object sends its text
// and closes when it is released.
void TraceListener::Serve()
{
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wakeUp_[0], POLLIN, 0}};
        // A poll error also ends serving; a pending connection is not accepted once the stop byte
        // is seen.
        if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
            return;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        std::string text;
        char buffer[1024];
        // recv returns 0 when the peer closes and a negative value on error; either ends this
        // connection's text.
        for (ssize_t got; (got = recv(connection, buffer, sizeof buffer, 0)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        close(connection);
        std::lock_guard lock(lock_);
        traces_.push_back(std::move(text));
        arrived_.notify_all();
    }
}
