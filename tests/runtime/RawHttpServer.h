#pragma once

#include "Event.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A loopback HTTP server that answers each request target with scripted
// bytes: delays, stalls, trickles, early closes, resets, held connections.
// It counts the requests per target and keeps the last one's bytes. Each
// connection runs on its own thread; a stall ends when the server does.
class RawHttpServer {
public:
    struct Step {
        std::string bytes;
        int delayMs = 0;  // before the bytes
    };
    enum class Ending { Close, Hold, Reset };
    struct Script {
        std::vector<Step> steps;
        Ending ending = Ending::Close;
    };

    RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;
    ~RawHttpServer();

    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" + target.
    std::string Url(const std::string& target) const;

    // The answer to a request for `target` (path and query as sent).
    void Serve(const std::string& target, Script script);
    void Serve(const std::string& target, std::string bytes);
    // Unknown targets get a 404.

    int Hits(const std::string& target) const;
    std::string LastRequest(const std::string& target) const;

private:
    void AcceptLoop();
    void JoinEndedConnections();
    void Answer(int fd);
    bool Pause(int ms);  // false when the server stops meanwhile

    std::uint16_t port_ = 0;  // set by the listener's making, so declared first
    int listener_;
    platform::Event stopping_{platform::Event::Mode::ManualReset};
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::map<std::string, Script> scripts_;
    std::map<std::string, int> hits_;
    std::map<std::string, std::string> lastRequests_;
    // A connection's thread records its id in ended_ as its last act; the
    // acceptor joins those before it takes the next connection, so a long
    // series of connections holds no more threads than run at once.
    std::map<std::thread::id, std::thread> connections_;
    std::vector<std::thread::id> ended_;
};

// A socket listening on 127.0.0.1 at a free port, which `port` receives.
// Throws when there is none.
int ListenOnLoopback(int backlog, std::uint16_t& port);

// Compressed bytes: a gzip stream, or a zlib stream with zlibHeader.
std::string Deflated(std::string_view data, bool zlibHeader = false);

// "HTTP/1.1 200 OK" with Content-Length and Connection: close.
std::string OkAnswer(std::string_view body, std::string_view extraFields = "");
