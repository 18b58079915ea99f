/*
 * Runs an HTTP/1.1 server. One acceptor thread polls the listening socket together with an eventfd
 * and hands each accepted fd to Dispatch. Dispatch queues the fd and starts a worker thread
 * whenever the queue is longer than the number of idle workers. Each worker pops fds and runs
 * Serve, which reads requests through Connection, passes them to the handler, applies the reply's
 * drop, stall, delay and trickle, and writes the bytes built by WriteResponse. Stop writes the
 * eventfd once. Nothing ever reads it back, so it stays readable, and every poll in the acceptor
 * and in every connection returns.
 */
#include "HttpServer.h"

#include "Gzip.h"
#include "Url.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace searchsim {
namespace {

// A head that grows past 64 KiB without a blank line is answered with 431. A declared body over 1
// MiB ends the connection without any answer.
constexpr size_t kMaxRequestHead = 64 * 1024;
constexpr size_t kMaxRequestBody = 1024 * 1024;
// This idle timeout applies only while no bytes of the next request are buffered; once a request
// has begun arriving, waits have no limit.
constexpr int kIdleKeepAliveMs = 30000;

// Reads errno at the moment of the call, which is why callers build the error before ::close gets
// a chance to change errno.
std::system_error SocketError(const char* what)
{
    return std::system_error(errno, std::generic_category(), what);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Case-insensitive substring test; an empty word always matches, since the loop compares it once
// at position 0.
bool ContainsIgnoreCase(std::string_view text, std::string_view word)
{
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (EqualsIgnoreCase(text.substr(i, word.size()), word))
            return true;
    return false;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A trailing '\r' is stripped as well, in case a value keeps a stray carriage return.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Time-out";
    // Codes not listed fall back by range: 204 gives "OK", 308 gives "Found", 418 gives "Error".
    default: return status < 300 ? "OK" : status < 400 ? "Found" : "Error";
    }
}

std::string HttpDate()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    // In the C locale, %a and %b give the English day and month abbreviations that the HTTP date
    // format uses.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// Each piece gets its size in lowercase hex, with no leading zeros. For a 10-byte body and
// chunkSize 4 the output is "4", "4", "2" chunks and then "0\r\n\r\n". An empty body gives only
// the final chunk, and a chunkSize of 0 is treated as 1.
std::string Chunked(std::string_view body, size_t chunkSize)
{
    static const char kHex[] = "0123456789abcdef";
    chunkSize = std::max<size_t>(chunkSize, 1);
    std::string out;
    out.reserve(body.size() + body.size() / chunkSize * 8 + 16);
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string_view piece = body.substr(at, chunkSize);
        std::string size;
        for (size_t n = piece.size(); n > 0; n /= 16)
            size.insert(size.begin(), kHex[n % 16]);
        out += size + "\r\n";
        out += piece;
        out += "\r\n";
    }
    out += "0\r\n\r\n";
    return out;
}

Response SimpleError(int status)
{
    Response response;
    response.status = status;
    // The page footer names "nginx" as the server.
    response.body = StatusPage(status, "nginx");
    return response;
}

// One client connection. Every wait also watches the server's wake-up fd,
// so Stop ends the connection wherever it is.
class Connection {
public:
    // Serve maps these outcomes as follows: Bad to 400, TooLarge to 431, NotAllowed to 405 with an
    // Allow header, Closed to ending the connection silently.
    enum class Read { Ok, Closed, Bad, TooLarge, NotAllowed };

    Connection(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
    ~Connection()
    {
        // Half-close first and drop what the client sent meanwhile, so the
        // kernel sends FIN rather than RST and no answer byte is lost.
        ::shutdown(fd_, SHUT_WR);
        char sink[4096];
        while (::recv(fd_, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // pending_ may already hold the next pipelined request, so buffered bytes are searched before
    // any new receive.
    Read ReadRequest(Request& request)
    {
        size_t end;
        while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
            if (pending_.size() > kMaxRequestHead)
                return Read::TooLarge;
            if (!Receive(pending_.empty() ? kIdleKeepAliveMs : -1))
                return Read::Closed;
        }
        // The head keeps the CRLF of its last line, so every line in it ends in CRLF and Parse's
        // find("\r\n") always succeeds.
        const std::string head = pending_.substr(0, end + 2);
        pending_.erase(0, end + 4);
        std::optional<size_t> bodyLength;
        const Read parsed = Parse(head, request, bodyLength);
        if (parsed != Read::Ok)
            return parsed;
        // A declared body is read and thrown away. If it cannot be read in full, the connection
        // ends as Closed.
        return bodyLength && !SkipBody(*bodyLength) ? Read::Closed : Read::Ok;
    }

    bool Send(std::string_view bytes, const Trickle& trickle)
    {
        // With trickling, each piece of trickle.bytes is preceded by a pause. For 10 bytes in
        // pieces of 4 that is pause, 4, pause, 4, pause, 2. Without trickling there is one piece
        // and no pause.
        const size_t piece = trickle.bytes > 0 ? trickle.bytes : bytes.size();
        for (size_t at = 0; at < bytes.size(); at += piece) {
            if (trickle.bytes > 0 && !Pause(trickle.every))
                return false;
            if (!SendAll(bytes.substr(at, piece)))
                return false;
        }
        return true;
    }

    // False when the server stops meanwhile.
    bool Pause(std::chrono::milliseconds delay)
    {
        const auto until = std::chrono::steady_clock::now() + delay;
        for (;;) {
            // Rounded up: a pause is never shorter than asked.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return true;
            pollfd wake{wakeFd_, POLLIN, 0};
            // Only the wake-up fd is polled, so the timeout running out is the normal result. A
            // readable eventfd means Stop was called.
            if (::poll(&wake, 1, static_cast<int>(left.count())) > 0)
                return false;
        }
    }

    // A stalled answer: keep reading and discarding until the client gives
    // up or the server stops.
    void HoldUntilClosed()
    {
        // Discarding the buffer keeps memory flat while the client goes on sending.
        while (Receive(-1))
            pending_.clear();
    }

private:
    // Parses one head, filling `request`, and reports any declared body length through bodyLength.
    // It returns Bad for a malformed head, NotAllowed for any method other than GET and HEAD, and
    // Ok otherwise.
    Read Parse(const std::string& head, Request& request, std::optional<size_t>& bodyLength)
    {
        size_t lineEnd = head.find("\r\n");
        const std::string_view line(head.data(), lineEnd);
        const size_t firstSpace = line.find(' ');
        const size_t lastSpace = line.rfind(' ');
        // The request line is split at its first and last space, so "GET /a b HTTP/1.1" gives the
        // target "/a b". A line with only one space is rejected.
        if (firstSpace == std::string_view::npos || firstSpace == lastSpace)
            return Read::Bad;
        request.method = std::string(line.substr(0, firstSpace));
        request.target = std::string(line.substr(firstSpace + 1, lastSpace - firstSpace - 1));
        const std::string_view version = line.substr(lastSpace + 1);
        if (!version.starts_with("HTTP/1.") || request.target.empty())
            return Read::Bad;
        const bool http11 = version == "HTTP/1.1";
        // HTTP/1.1 defaults to keep-alive and HTTP/1.0 defaults to close; a Connection header can
        // override either default.
        request.keepAlive = http11;

        bool sawHost = false;
        // Each header line starts two bytes past the previous CRLF; the loop ends when that
        // position reaches the end of the head.
        for (size_t at = lineEnd + 2; at < head.size(); at = lineEnd + 2) {
            lineEnd = head.find("\r\n", at);
            const std::string_view header(head.data() + at, lineEnd - at);
            const size_t colon = header.find(':');
            if (colon == std::string_view::npos)
                return Read::Bad;
            const std::string_view name = header.substr(0, colon);
            const std::string_view value = Trim(header.substr(colon + 1));
            if (EqualsIgnoreCase(name, "Host")) {
                // An empty Host value still counts as present: "-" is passed to SplitUrl in its
                // place.
                request.host = SplitUrl(value.empty() ? std::string_view("-") : value).host;
                sawHost = true;
            } else if (EqualsIgnoreCase(name, "Connection")) {
                // "close" is checked first, so a value that lists both close and keep-alive closes
                // the connection.
                if (ContainsIgnoreCase(value, "close"))
                    request.keepAlive = false;
                else if (ContainsIgnoreCase(value, "keep-alive"))
                    request.keepAlive = true;
            } else if (EqualsIgnoreCase(name, "Accept-Encoding")) {
                request.acceptsGzip = ContainsIgnoreCase(value, "gzip");
            } else if (EqualsIgnoreCase(name, "Content-Length")) {
                const std::string digits(value);
                // At most 12 digits keeps std::stoull far from overflow. Signs and inner spaces
                // are rejected. With several Content-Length lines, the last one wins.
                if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos)
                    return Read::Bad;
                bodyLength = std::stoull(digits);
            } else if (EqualsIgnoreCase(name, "Transfer-Encoding")) {
                return Read::Bad; // no request of a search client has a body
            }
        }
        if (request.target.starts_with("http://")) {
            UrlParts parts = SplitUrl(request.target);
            request.host = parts.host;
            request.target = parts.pathAndQuery;
            sawHost = true;
        }
        // Only HTTP/1.1 requests must carry a host; a 1.0 request without one is accepted.
        if (!sawHost && http11)
            return Read::Bad;
        if (request.method != "GET" && request.method != "HEAD")
            return Read::NotAllowed;
        // target was checked as non-empty above, so front() is valid. Targets such as "*" are
        // answered with 400.
        return request.target.front() == '/' ? Read::Ok : Read::Bad;
    }

    bool SkipBody(size_t length)
    {
        if (length > kMaxRequestBody)
            return false;
        while (pending_.size() < length)
            if (!Receive(-1))
                return false;
        // Only the body is removed; bytes after it stay buffered for the next pipelined request.
        pending_.erase(0, length);
        return true;
    }

    // Appends what arrives to pending_; false on close, error, stop or idle
    // timeout.
    bool Receive(int timeoutMs)
    {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(fds, 2, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            // Returns false on three cases: the timeout running out (ready is 0), a poll error
            // other than EINTR, or the wake-up fd being readable, which wins even when data is
            // waiting.
            if (ready <= 0 || (fds[1].revents & POLLIN))
                return false;
            char buffer[8192];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            // EAGAIN after a positive poll means the readiness was spurious, so the loop polls
            // again.
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (got <= 0)
                return false;
            pending_.append(buffer, static_cast<size_t>(got));
            return true;
        }
    }

    bool SendAll(std::string_view bytes)
    {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would
            // kill the process.
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                bytes.remove_prefix(static_cast<size_t>(sent));
                continue;
            }
            if (sent < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd fds[2] = {{fd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
            // There is no timeout: a client that stops reading holds this worker until it closes
            // or the server stops.
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return false;
            if (fds[1].revents & POLLIN)
                return false;
        }
        return true;
    }

    // Owned: the destructor closes it. wakeFd_ belongs to the server and is only polled here.
    int fd_;
    int wakeFd_;
    std::string pending_; // received bytes not yet consumed (pipelined requests)
};

} // namespace

std::string StatusPage(int status, std::string_view server)
{
    // For example, 404 gives the title "404 Not Found", which is used in both <title> and <h1>.
    const std::string title = std::to_string(status) + " " + ReasonPhrase(status);
    return "<html>\r\n<head><title>" + title + "</title></head>\r\n<body bgcolor=\"white\">\r\n<center><h1>" + title +
           "</h1></center>\r\n<hr><center>" + std::string(server) + "</center>\r\n</body>\r\n</html>\r\n";
}

std::string WriteResponse(const Request& request, const Response& response, bool keepAlive)
{
    const Delivery& delivery = response.delivery;
    // Gzip is applied only when the delivery asks for it, the client accepts it and there is a
    // body. An empty body is never wrapped in a gzip member.
    const bool gzip = delivery.gzip && request.acceptsGzip && !response.body.empty();
    const std::string body = gzip ? Gzip(response.body) : response.body;
    // With UntilClose framing, the end of the body is marked by closing the connection, so
    // keep-alive is always turned off.
    keepAlive = keepAlive && delivery.framing != Framing::UntilClose;

    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status) + "\r\n";
    out += "Date: " + HttpDate() + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (gzip)
        out += "Content-Encoding: gzip\r\n";
    if (delivery.framing == Framing::Chunked)
        out += "Transfer-Encoding: chunked\r\n";
    else if (delivery.framing == Framing::ContentLength)
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // HEAD gets the same header lines, including the Content-Length of the encoded body, but no
    // body bytes.
    if (request.method == "HEAD")
        return out;
    out += delivery.framing == Framing::Chunked ? Chunked(body, delivery.chunkSize) : body;
    return out;
}

HttpServer::HttpServer(const std::string& address, std::uint16_t port, Handler handler)
    : handler_(std::move(handler)), address_(address)
{
    sockaddr_in bindTo{};
    bindTo.sin_family = AF_INET;
    bindTo.sin_port = htons(port);
    // Only numeric IPv4 addresses are accepted; host names are not resolved.
    if (::inet_pton(AF_INET, address.c_str(), &bindTo.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + address);

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0)
        throw SocketError("socket");
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&bindTo), sizeof bindTo) != 0 ||
        ::listen(listenFd_, SOMAXCONN) != 0) {
        auto error = SocketError(("cannot listen on " + address + ":" + std::to_string(port)).c_str());
        ::close(listenFd_);
        throw error;
    }
    socklen_t length = sizeof bindTo;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bindTo), &length);
    // Reads back the bound port, which is the kernel's choice when the caller passed 0.
    port_ = ntohs(bindTo.sin_port);

    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        auto error = SocketError("eventfd");
        ::close(listenFd_);
        throw error;
    }
    // The acceptor starts last, once every fd it polls is valid. If the constructor throws, no
    // destructor runs, so each error path closes what it has opened.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer()
{
    Stop();
}

void HttpServer::Stop()
{
    // The exchange makes only the first call do the shutdown; later calls, including the one from
    // the destructor, return at once.
    if (stopped_.exchange(true))
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd_, &one, sizeof one);
    // The acceptor is joined first, so Dispatch can no longer add workers or fds while the vectors
    // below are walked.
    acceptor_.join();
    {
        // Notifying while holding the lock prevents a worker that has just checked the predicate
        // from missing the wake-up.
        std::lock_guard lock(poolMutex_);
        poolWake_.notify_all();
    }
    // Workers busy in Serve return because every Connection wait also watches the now-readable
    // eventfd.
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    // fds still queued were never taken by a worker, so they are closed here rather than by a
    // Connection.
    for (int fd : accepted_)
        ::close(fd);
    accepted_.clear();
    ::close(listenFd_);
    ::close(wakeFd_);
}

void HttpServer::AcceptLoop()
{
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        // Poll errors other than EINTR end the loop; after that, no further connections are
        // accepted.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        // The listening socket is non-blocking, so if a pending connection vanishes before
        // accept4, the call fails without blocking and is ignored.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
            Dispatch(fd);
    }
}

// Every waiting connection has an idle worker, or gets a new one: a stalled
// connection keeps its worker, so the pool grows as needed.
void HttpServer::Dispatch(int fd)
{
    std::lock_guard lock(poolMutex_);
    accepted_.push_back(fd);
    // With 2 idle workers, a queue of 2 wakes one of them, while a queue of 3 starts a new thread.
    // workers_ changes only under this lock, and only on the acceptor thread.
    if (accepted_.size() > idleWorkers_)
        workers_.emplace_back([this] { WorkerLoop(); });
    else
        poolWake_.notify_one();
}

void HttpServer::WorkerLoop()
{
    for (;;) {
        int fd;
        {
            std::unique_lock lock(poolMutex_);
            ++idleWorkers_;
            // A worker counts as idle only while it waits here, and that count is what Dispatch
            // compares against.
            poolWake_.wait(lock, [this] { return stopped_ || !accepted_.empty(); });
            --idleWorkers_;
            // stopped_ is checked before the queue, so fds still queued are left for Stop to
            // close.
            if (stopped_)
                return;
            fd = accepted_.front();
            accepted_.pop_front();
        }
        Serve(fd);
    }
}

void HttpServer::Serve(int fd)
{
    Connection connection(fd, wakeFd_);
    for (;;) {
        Request request;
        switch (connection.ReadRequest(request)) {
        case Connection::Read::Ok:
            break;
        case Connection::Read::Closed:
            return;
        case Connection::Read::Bad:
            // request may be only partly filled here. keepAlive false makes the answer carry
            // "Connection: close", and the method is used only to leave out the body for HEAD.
            connection.Send(WriteResponse(request, SimpleError(400), false), {});
            return;
        case Connection::Read::TooLarge:
            connection.Send(WriteResponse(request, SimpleError(431), false), {});
            return;
        case Connection::Read::NotAllowed: {
            Response response = SimpleError(405);
            response.headers.emplace_back("Allow", "GET, HEAD");
            connection.Send(WriteResponse(request, response, false), {});
            return;
        }
        }

        Reply reply;
        try {
            reply = handler_(request);
        } catch (const std::exception&) {
            reply = Reply{};
            reply.response = SimpleError(500);
        }
        if (reply.failure == Failure::Stall) {
            connection.HoldUntilClosed();
            return;
        }
        // Drop returns without sending anything, so the destructor closes the connection. Pause
        // returns false only when the server stops during the delay.
        if (reply.failure == Failure::Drop || !connection.Pause(reply.delay))
            return;
        // The same rule that WriteResponse applies, so the Connection header and the server's
        // behaviour always agree.
        const bool keepAlive = request.keepAlive && reply.response.delivery.framing != Framing::UntilClose;
        // After a kept-alive answer, the loop reads the next request, which may already be
        // buffered.
        if (!connection.Send(WriteResponse(request, reply.response, keepAlive), reply.trickle) || !keepAlive)
            return;
    }
}

} // namespace searchsim
