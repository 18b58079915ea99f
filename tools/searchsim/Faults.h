#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Scripted misbehaviour and request counting, both per request key pattern
// (see Url.h): "http://news.example.cn/a.html", or a prefix ending in '*'.
namespace searchsim {

enum class Failure {
    None,
    Stall,       // read the request, then hold the connection without a byte
    ServerError, // answer with Fault::status
    Drop,        // close the connection without answering
    // Answered 200, but with no result page, as search engines and proxies
    // answer now and then in place of one:
    VerificationPage, // the search engine's "prove you are no robot" page
    EmptyPage,        // no body at all
    ForeignPage,      // a page of another site
};

// Send the answer in pieces of `bytes`, waiting `every` before each one.
struct Trickle {
    std::size_t bytes = 0; // 0: no trickle
    std::chrono::milliseconds every{0};
};

struct Fault {
    static constexpr int kEveryRequest = -1;

    Failure failure = Failure::None;
    int status = 503;
    // The fault applies to this many requests of the path, then the path
    // answers normally: two failures and then success is {.times = 2}.
    int times = kEveryRequest;
    std::chrono::milliseconds latency{0}; // before the answer's first byte
    Trickle trickle{};
};

class FaultTable {
public:
    void Set(std::string_view urlPattern, Fault fault);
    void Clear(std::string_view urlPattern);

    // The fault for one request with this key, counting it against `times`;
    // a fault without any effect when none applies. An exact key wins over
    // patterns, a longer pattern over a shorter one.
    Fault Take(const std::string& requestKey);

private:
    struct Entry {
        Fault fault;
        int left;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> entries_; // by key pattern
};

class HitCounter {
public:
    void Count(const std::string& requestKey);
    int Hits(std::string_view urlPattern) const;
    int Total() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> hits_;
    int total_ = 0;
};

} // namespace searchsim
