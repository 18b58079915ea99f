#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Receives what the trace library double sends: one text per connection,
// on a free loopback port, for as long as the object lives.
class TraceListener {
public:
    TraceListener();
    ~TraceListener();
    TraceListener(const TraceListener&) = delete;
    TraceListener& operator=(const TraceListener&) = delete;

    // "127.0.0.1:port", the value for VORN_TRACE_ENDPOINT.
    std::string Endpoint() const;
    // The texts received so far, once at least `count` have arrived or the
    // time is up.
    std::vector<std::string> WaitForTraces(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    void Serve();

    int listener_ = -1;
    int wakeUp_[2] = {-1, -1};
    unsigned short port_ = 0;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<std::string> traces_;
    std::thread thread_;
};
