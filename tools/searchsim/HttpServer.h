#pragma once

#include "Faults.h"
#include "Scenario.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// A small HTTP/1.1 server over POSIX sockets: each connection has a thread
// of its own for as long as it lasts (threads are kept for later
// connections, as starting one is slow), keep-alive unless either side says
// "Connection: close", GET and HEAD only.
// What to answer is the handler's business; how it goes over the wire
// (framing, gzip, delay, trickle, stall) is the server's.
namespace searchsim {

struct Request {
    std::string method;
    std::string target; // path and query, as sent
    std::string host;   // from the Host line (or an absolute target), lower case, no port
    bool acceptsGzip = false;
    bool keepAlive = true;
};

struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers; // extra lines, in order
    std::string body;
    Delivery delivery;
};

// What the connection does with one request.
struct Reply {
    Failure failure = Failure::None; // Stall and Drop send nothing; ServerError is in `response`
    Response response;
    std::chrono::milliseconds delay{0};
    Trickle trickle;
};

class HttpServer {
public:
    using Handler = std::function<Reply(const Request&)>;

    // Listens on an IPv4 address; port 0 picks a free one. Throws
    // std::invalid_argument for a bad address, std::system_error when the
    // socket cannot be bound.
    HttpServer(const std::string& address, std::uint16_t port, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Ends every connection, also stalled and trickling ones, and joins
    // every thread. Idempotent.
    void Stop();

    const std::string& address() const { return address_; }
    std::uint16_t port() const { return port_; }

private:
    void AcceptLoop();
    void Dispatch(int fd);
    void WorkerLoop();
    void Serve(int fd);

    Handler handler_;
    std::string address_;
    std::uint16_t port_ = 0;
    int listenFd_ = -1;
    int wakeFd_ = -1; // an eventfd; once written, every wait in the server returns
    std::atomic<bool> stopped_{false};
    std::thread acceptor_;

    std::mutex poolMutex_;
    std::condition_variable poolWake_;
    std::deque<int> accepted_; // connections no worker has taken yet
    size_t idleWorkers_ = 0;
    std::vector<std::thread> workers_;
};

// The small HTML page a web server sends with an error or a redirect.
std::string StatusPage(int status, std::string_view server);

// The bytes of a whole answer: status line, header lines, framed body.
// Exposed for tests of the framing.
std::string WriteResponse(const Request& request, const Response& response, bool keepAlive);

} // namespace searchsim
