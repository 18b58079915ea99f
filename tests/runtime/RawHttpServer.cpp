/*
 * A loopback HTTP test server that answers each connection from a script registered for its
 * request target. AcceptLoop runs on its own thread and starts one thread per connection. Each
 * connection reads the request head, records a hit and the raw request, then sends the script's
 * steps and ends by closing, resetting or holding. scripts_, hits_, lastRequests_, connections_
 * and ended_ are shared under lock_, and setting stopping_ makes every wait and poll end so the
 * destructor can join all threads.
 */
#include "RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <stdexcept>

int ListenOnLoopback(int backlog, std::uint16_t& port)
{
    // Binding port 0 lets the system choose a free port, which getsockname then reads back.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On any failure the socket is closed before the throw, so nothing leaks.
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    return fd;
}

RawHttpServer::RawHttpServer() : listener_(ListenOnLoopback(64, port_))
{
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawHttpServer::~RawHttpServer()
{
    // stopping_ is set first so the accept failure caused by shutdown ends the loop instead of
    // retrying. The acceptor is joined before the swap so no connection is added afterwards.
    stopping_.Set();
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
    std::map<std::thread::id, std::thread> connections;
    {
        std::lock_guard lock(lock_);
        // Joining happens outside the lock because each connection thread takes lock_ as its last
        // act; joining under the lock could wait forever.
        connections.swap(connections_);
    }
    for (auto& [id, connection] : connections)
        connection.join();
}

std::string RawHttpServer::Url(const std::string& target) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void RawHttpServer::Serve(const std::string& target, Script script)
{
    std::lock_guard lock(lock_);
    // A new script for a target replaces the old one, and a connection already answering keeps its
    // own copy.
    scripts_[target] = std::move(script);
}

void RawHttpServer::Serve(const std::string& target, std::string bytes)
{
    // Plain bytes become one step with no delay, followed by a close.
    Serve(target, Script{{{std::move(bytes), 0}}, Ending::Close});
}

int RawHttpServer::Hits(const std::string& target) const
{
    std::lock_guard lock(lock_);
    const auto found = hits_.find(target);
    return found == hits_.end() ? 0 : found->second;
}

std::string RawHttpServer::LastRequest(const std::string& target) const
{
    std::lock_guard lock(lock_);
    const auto found = lastRequests_.find(target);
    return found == lastRequests_.end() ? std::string() : found->second;
}

void RawHttpServer::AcceptLoop()
{
    for (;;) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // When stopping is not set, any other accept error is retried.
            if (stopping_.Wait(0) == WAIT_OBJECT_0)
                return;
            continue;
        }
        // Joins the threads that finished earlier, so connections_ does not grow with every
        // request.
        JoinEndedConnections();
        // Under the lock until its thread is listed: the thread's last act
        // waits for it.
        std::lock_guard lock(lock_);
        std::thread connection([this, fd] {
            Answer(fd);
            std::lock_guard ending(lock_);
            ended_.push_back(std::this_thread::get_id());
        });
        // The id is taken before the move, since a moved-from thread has no id.
        const std::thread::id id = connection.get_id();
        connections_.emplace(id, std::move(connection));
    }
}

void RawHttpServer::JoinEndedConnections()
{
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(lock_);
        // Each id in ended_ is already in connections_, because the acceptor lists it under the
        // lock before the thread can record its end.
        for (const std::thread::id id : ended_) {
            const auto found = connections_.find(id);
            ended.push_back(std::move(found->second));
            connections_.erase(found);
        }
        ended_.clear();
    }
    for (std::thread& connection : ended)
        connection.join();
}

void RawHttpServer::Answer(int fd)
{
    std::string request;
    char buffer[4096];
    // Only the head is read, up to the blank line or 64 KiB; any body is left unread.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd readable{fd, POLLIN, 0};
        while (poll(&readable, 1, 50) == 0) {  // a silent client must not keep the server from ending
            if (stopping_.Wait(0) == WAIT_OBJECT_0) {
                close(fd);
                return;
            }
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // On end of stream or an error, reading stops and whatever arrived is parsed.
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    // The target lies between the first two spaces, so "GET /p0 HTTP/1.1" gives "/p0". Without a
    // space, npos + 1 wraps to 0 and the whole request becomes the target.
    const size_t targetStart = request.find(' ') + 1;
    const std::string target = request.substr(targetStart, request.find(' ', targetStart) - targetStart);

    // Unknown targets get a 404, but their hit and request are still recorded.
    Script script{{{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 0}}, Ending::Close};
    {
        std::lock_guard lock(lock_);
        ++hits_[target];
        lastRequests_[target] = request;
        const auto found = scripts_.find(target);
        if (found != scripts_.end())
            script = found->second;
    }
    bool alive = true;
    for (const Step& step : script.steps) {
        // A stop during a delay, an error or a short send ends the script. MSG_NOSIGNAL turns a
        // send to a reset peer into an error instead of SIGPIPE.
        alive = Pause(step.delayMs) &&
                send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(step.bytes.size());
        if (!alive)
            break;
    }
    // Hold applies only when every step went out, and it lasts until the destructor sets
    // stopping_.
    if (alive && script.ending == Ending::Hold)
        stopping_.Wait(INFINITE);
    if (script.ending == Ending::Reset) {
        // Linger on with a zero timeout makes close send a reset instead of an orderly end.
        const linger abortive{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    close(fd);
}

// Returns true with no delay or after the full wait, and false when stopping_ is set first.
bool RawHttpServer::Pause(int ms) { return ms <= 0 || stopping_.Wait(static_cast<DWORD>(ms)) == WAIT_TIMEOUT; }

std::string Deflated(std::string_view data, bool zlibHeader)
{
    z_stream stream{};
    // Window bits 15 give a zlib wrapper and 15 + 16 a gzip wrapper.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, zlibHeader ? 15 : 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst-case size, so a single Z_FINISH call completes the stream; the
    // resize then keeps only total_out bytes.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string OkAnswer(std::string_view body, std::string_view extraFields)
{
    // Content-Length is the body's byte count. Each extra field must carry its own CRLF, and every
    // answer closes the connection.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + std::string(extraFields) +
           "Connection: close\r\n\r\n" + std::string(body);
}
