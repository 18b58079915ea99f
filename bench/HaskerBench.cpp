// The URL engine against the fixture server with a fixed latency per
// response: wall time of a run, the ideal time that the same latency allows
// given each URL's own sequence of fetches, and their ratio (1 is ideal).
//
//   hasker_bench [urls=20] [latency-ms=50]

#include "Hasker.h"
#include "MyString.h"
#include "SearchSim.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kParallelUrls = 2;   // the engine's URL jobs
constexpr int kParallelLinks = 3;  // a page's links followed at once
constexpr int kLinksPerPage = 10;
// Where each URL ranks, in turn: early and late places on page 1, and one
// on page 2, which costs the whole of page 1 first.
constexpr std::array kPlaces = {1, 4, 7, 10, 12};

class DoneCounter : public IHaskerEvents {
public:
    void OnUrlDone(int) override
    {
        std::lock_guard lock(mutex_);
        ++done_;
        changed_.notify_all();
    }
    void OnSearchFailed(int, int) override {}
    void OnUnreachable(int) override {}
    void WaitFor(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int done_ = 0;
};

// The latencies on the critical path of one indexed URL at `place`: the
// inclusion query, then per result page the page itself and its links, each
// link a redirect and its target, followed three at a time until the
// matching link and every one before it are done.
int CriticalPath(int place)
{
    int latencies = 1;
    const int pages = (place - 1) / kLinksPerPage + 1;
    for (int page = 1; page <= pages; ++page) {
        const int followed = page < pages ? kLinksPerPage : (place - 1) % kLinksPerPage + 1;
        latencies += 1 + 2 * ((followed + kParallelLinks - 1) / kParallelLinks);
    }
    return latencies;
}

// Jobs go, in order, to whichever of the two slots is free first.
int IdealLatencies(const std::vector<int>& jobs)
{
    std::array<int, kParallelUrls> freeAt{};
    for (const int job : jobs)
        *std::min_element(freeAt.begin(), freeAt.end()) += job;
    return *std::max_element(freeAt.begin(), freeAt.end());
}

} // namespace

int main(int argc, char** argv)
{
    const int urls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int latencyMs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

    searchsim::Scenario scenario;
    std::vector<int> jobs;
    for (int i = 0; i < urls; ++i) {
        const std::string url = "http://news.example.cn/bench/" + std::to_string(i) + ".html";
        const std::string keyword = "种植牙" + std::to_string(i);
        const int place = kPlaces[static_cast<std::size_t>(i) % kPlaces.size()];
        searchsim::KeywordResults results;
        for (int n = 1; n <= 20; ++n)
            results.natural.push_back({.title = keyword + " " + std::to_string(n),
                                       .target = n == place ? url : url + "?other=" + std::to_string(n)});
        scenario.AddKeyword(keyword, results);
        scenario.AddIndexed(url, {.title = keyword, .date = "2014-3-7"});
        jobs.push_back(CriticalPath(place));
    }
    searchsim::SearchSim sim(std::move(scenario));
    setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
    sim.SetLatency(std::chrono::milliseconds(latencyMs));

    IHasker* engine = CreateHasker();
    if (!engine)
        return 1;
    DoneCounter done;
    engine->Initialize();
    engine->SetEventSink(&done);
    for (int i = 0; i < urls; ++i) {
        const std::string url = "http://news.example.cn/bench/" + std::to_string(i) + ".html";
        const std::string keyword = MYSTRING_QV::CMyString::Utf8ToAnsi(("种植牙" + std::to_string(i)).c_str());
        engine->AddUrl(i, url.c_str(), keyword.c_str());
    }
    const auto start = Clock::now();
    engine->Start();
    done.WaitFor(urls);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    engine->Release();

    const double ideal = IdealLatencies(jobs) * latencyMs / 1000.0;
    std::printf("URLs %d, latency %d ms, responses %d\n", urls, latencyMs, sim.TotalHits());
    std::printf("wall %.3f s, ideal %.3f s, ideal/wall %.3f\n", wall, ideal, ideal / wall);
    return 0;
}
