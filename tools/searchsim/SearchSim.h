#pragma once

#include "Faults.h"
#include "HttpServer.h"
#include "Router.h"
#include "Scenario.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The fixture search server: serves a Scenario for the search engines' host
// names (Baidu, 360 Search, and every media host the scenario names) from
// one loopback port, with scripted faults and request counters.
//
//   searchsim::Scenario scenario;
//   scenario.AddKeyword("种植牙", {.natural = {{.title = "种植牙价格", .target = "http://news.example.cn/1.html"}}});
//   searchsim::SearchSim sim(std::move(scenario));       // 127.0.0.1, a free port
//   setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
//   sim.SetFault(sim.scenario().KeywordUrl("种植牙"), {.failure = searchsim::Failure::ServerError, .times = 2});
//   ... run the engine ...
//   EXPECT_EQ(sim.Hits(sim.scenario().KeywordUrl("种植牙")), 3);
namespace searchsim {

struct Listen {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0; // 0: a free port, so parallel tests never clash
};

class SearchSim {
public:
    // Starts serving at once. The scenario is fixed from here on; faults
    // and latency may change at any time. Throws as HttpServer does.
    explicit SearchSim(Scenario scenario, Listen listen = {});
    ~SearchSim();
    SearchSim(const SearchSim&) = delete;
    SearchSim& operator=(const SearchSim&) = delete;

    // Ends every connection (also stalled ones) and joins every thread.
    void Stop();

    const Scenario& scenario() const { return scenario_; }
    const std::string& address() const { return server_->address(); }
    std::uint16_t port() const { return server_->port(); }

    // "host=address:port,…" for every served host: the VORN_RESOLVE value
    // that sends the engines here.
    std::string ResolveValue() const;

    // Faults by URL or URL prefix pattern ("http://host/path*", or "*").
    void SetFault(std::string_view urlPattern, Fault fault);
    void ClearFault(std::string_view urlPattern);

    // Every answer, redirects and errors included, waits this long before
    // its first byte (on top of a fault's own latency).
    void SetLatency(std::chrono::milliseconds latency);

    // Requests received for a URL or URL pattern, faulted ones included.
    int Hits(std::string_view urlPattern) const;
    int TotalHits() const;

private:
    Reply Handle(const Request& request);

    const Scenario scenario_;
    const Router router_{scenario_};
    FaultTable faults_;
    HitCounter hits_;
    std::atomic<long long> latencyMs_{0};
    std::unique_ptr<HttpServer> server_; // last: stops before the rest goes
};

} // namespace searchsim
