#pragma once

#include "HttpConponenet.h"
#include "MyString.h"
#include "RawHttpServer.h"
#include "Released.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// What the HTTP client tests share: a scripted loopback server, a component
// with short time limits, and answer builders.

using RawScript = RawHttpServer::Script;

inline std::string Chunked(const std::vector<std::string>& chunks, std::string_view extraFields = "",
                           std::string_view transferEncoding = "chunked")
{
    std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: " + std::string(transferEncoding) + "\r\n" +
                         std::string(extraFields) + "\r\n";
    char size[32];
    for (const std::string& chunk : chunks) {
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        answer += size + chunk + "\r\n";
    }
    return answer + "0\r\n\r\n";
}

inline std::string Redirect(const std::string& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A loopback listener that the test drives by hand.
class Listener {
public:
    explicit Listener(int backlog) : fd_(ListenOnLoopback(backlog, port_)) {}
    ~Listener()
    {
        for (int filler : fillers_)
            close(filler);
        close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Fills the accept queue until a connect no longer completes, so that a
    // further connect hangs.
    void Fill()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        for (int i = 0; i < 8; ++i) {
            const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers_.push_back(filler);
            connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            pollfd writable{filler, POLLIN | POLLOUT, 0};
            if (poll(&writable, 1, 200) == 0)
                return;
        }
    }

    // Takes the next connection and resets it at once.
    void AcceptAndReset()
    {
        const int fd = accept(fd_, nullptr, nullptr);
        const linger abortive{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        close(fd);
    }

private:
    std::uint16_t port_ = 0;
    int fd_;
    std::vector<int> fillers_;
};

class HttpClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        http_.reset(new CHttpConponenet);
        http_->SetTimeouts(5000, 5000);
    }
    void TearDown() override { unsetenv("VORN_RESOLVE"); }

    // Serves realistic host names from the test server.
    void MapHost(const std::string& host)
    {
        mapped_ += (mapped_.empty() ? "" : ",") + host + "=127.0.0.1:" + std::to_string(server_.Port());
        setenv("VORN_RESOLVE", mapped_.c_str(), 1);
    }

    // Open, Send and ReadText; the text read lands in `text`.
    bool Fetch(const std::string& url, std::string* text = nullptr)
    {
        MYSTRING_QV::CMyString out;
        const bool ok = http_->Open(url.c_str(), "GET", 0) && http_->Send(0, 0) && http_->ReadText(&out);
        if (text)
            *text = out;
        return ok;
    }

    RawHttpServer server_;
    Released<CHttpConponenet> http_;
    std::string mapped_;
};
