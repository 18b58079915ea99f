// The keyword engine against the fixture server with a fixed latency per
// response: wall time of a run, the ideal time that the latency allows given
// each keyword's own sequence of fetches (its critical path), their ratio
// (1 is ideal), and the engine's CPU time per keyword. The server runs in a
// child process, so the CPU time is the engine's alone.
//
//   qestral_bench [keywords=40] [latency-ms=50] [slots=4]

#include "GetWordInfo.h"
#include "MyString.h"
#include "SearchSim.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNaturalResults = 10;
constexpr int kTopPromotions = 2;
constexpr int kRightPromotions = 1;
constexpr int k360Results = 10;
constexpr int kPagesAtOnce = 3;    // a job's natural result pages fetched at once
constexpr int k360PagesAtOnce = 4; // and its 360 result pages, beside them
const char kFingerprint[] = "400-800-1234";

int Rounds(int fetches, int atOnce) { return (fetches + atOnce - 1) / atOnce; }

// The latencies on one job's critical path: the result page; each promotion
// link resolved in turn (a redirect and its target); then, side by side, the
// natural result pages (a redirect and a page each, three at a time) and the
// 360 check (its result list, then its pages four at a time).
int CriticalPath()
{
    const int resultPage = 1;
    const int promotions = 2 * (kTopPromotions + kRightPromotions);
    const int naturalPages = 2 * Rounds(kNaturalResults, kPagesAtOnce);
    const int check360 = 1 + Rounds(k360Results, k360PagesAtOnce);
    return resultPage + promotions + std::max(naturalPages, check360);
}

// Keywords go, in order, to whichever slot is free first.
int IdealLatencies(int keywords, int slots)
{
    std::vector<int> freeAt(static_cast<std::size_t>(slots), 0);
    for (int i = 0; i < keywords; ++i)
        *std::min_element(freeAt.begin(), freeAt.end()) += CriticalPath();
    return *std::max_element(freeAt.begin(), freeAt.end());
}

std::string Keyword(int i) { return "种植牙价格" + std::to_string(i); }

searchsim::MediaPage Page(int i)
{
    searchsim::MediaPage page{.title = "文章" + std::to_string(i), .site = "媒体网", .date = "2014-3-7",
                              .paragraphs = {"本院专注种植牙二十年。", "地址：北京市朝阳区。"}};
    if (i % 3 == 0)
        page.paragraphs.push_back(std::string("预约电话：") + kFingerprint);
    page.charset = i % 2 ? searchsim::Charset::Gbk : searchsim::Charset::Utf8;
    return page;
}

searchsim::Scenario BenchScenario(int keywords)
{
    searchsim::Scenario scenario;
    for (int k = 0; k < keywords; ++k) {
        const std::string site = ".k" + std::to_string(k) + ".media.cn/";
        searchsim::KeywordResults results;
        for (int n = 1; n <= kNaturalResults; ++n) {
            const std::string target = "http://n" + std::to_string(n) + site + "a.html";
            results.natural.push_back({.title = Keyword(k), .target = target, .date = "2014-3-" + std::to_string(n)});
            scenario.AddPage(target, Page(n));
        }
        for (int n = 1; n <= kTopPromotions + kRightPromotions; ++n) {
            const std::string target = "http://ad" + std::to_string(n) + site;
            (n <= kTopPromotions ? results.top : results.right).push_back({.title = "推广", .target = target});
            scenario.AddPage(target, Page(n));
        }
        scenario.AddKeyword(Keyword(k), results);
        std::vector<searchsim::So360Result> results360;
        for (int n = 1; n <= k360Results; ++n) {
            const std::string target = "http://s" + std::to_string(n) + site + "p.html";
            results360.push_back({.title = Keyword(k), .target = target});
            scenario.AddPage(target, Page(n + 1));
        }
        scenario.Add360Keyword(Keyword(k), results360);
    }
    return scenario;
}

// The fixture server in a child process, serving until its pipe closes.
struct ServerProcess {
    pid_t pid = -1;
    int keepAlive = -1;  // the parent's end of the pipe
    std::string resolve; // the VORN_RESOLVE value; empty when the child failed
};

ServerProcess StartServer(int keywords, int latencyMs)
{
    ServerProcess server;
    int ready[2];
    int alive[2];
    if (pipe(ready) != 0 || pipe(alive) != 0)
        return server;
    server.pid = fork();
    if (server.pid == 0) {
        close(ready[0]);
        close(alive[1]);
        searchsim::SearchSim sim(BenchScenario(keywords));
        sim.SetLatency(std::chrono::milliseconds(latencyMs));
        const std::string resolve = sim.ResolveValue() + "\n";
        if (write(ready[1], resolve.data(), resolve.size()) < 0)
            _exit(1);
        char byte;
        while (read(alive[0], &byte, 1) > 0) {
        }
        std::printf("responses %d\n", sim.TotalHits());
        std::fflush(stdout);
        _exit(0);
    }
    close(ready[1]);
    close(alive[0]);
    server.keepAlive = alive[1];
    char byte;
    while (read(ready[0], &byte, 1) == 1 && byte != '\n')
        server.resolve += byte;
    close(ready[0]);
    return server;
}

void StopServer(const ServerProcess& server)
{
    close(server.keepAlive);
    waitpid(server.pid, nullptr, 0);
}

class DoneWaiter : public IGetWordEvents {
public:
    void OnKeywordRanked(int, int) override {}
    void OnKeywordDone(int, int) override {}
    void OnProgress(int, int, int) override {}
    void OnMessage(const char*, int) override {}
    void OnKeywordFailed(int, const char*, int) override {}
    void OnUnreachable(const char*, int) override { OnAllDone(0); }
    void OnNotice(const char*, int) override {}
    void OnAllDone(int) override
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const int keywords = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int latencyMs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const int slots = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 20) : 4;

    const ServerProcess server = StartServer(keywords, latencyMs);
    if (server.resolve.empty())
        return 1;
    setenv("VORN_RESOLVE", server.resolve.c_str(), 1);

    IGetWordInfo* engine = CreateGetWordInfo();
    if (!engine)
        return 1;
    DoneWaiter done;
    engine->SetEventSink(&done, 0);
    engine->Initialize(slots);
    for (int k = 0; k < keywords; ++k)
        engine->AddKeyword(k + 1, MYSTRING_QV::CMyString::Utf8ToAnsi(Keyword(k).c_str()).c_str());
    engine->AddFingerprint(kFingerprint);
    engine->SetDomains("k3.media.cn\nad1.k5.media.cn");
    engine->Enable360Search(true);

    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    engine->Start();
    done.Wait();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    engine->Stop();
    engine->Release();
    StopServer(server);

    const double ideal = IdealLatencies(keywords, slots) * latencyMs / 1000.0;
    std::printf("keywords %d, slots %d, latency %d ms, critical path %d responses per keyword\n", keywords, slots,
                latencyMs, CriticalPath());
    std::printf("wall %.3f s, ideal %.3f s, ideal/wall %.3f, CPU %.2f ms per keyword\n", wall, ideal, ideal / wall,
                cpu * 1000.0 / keywords);
    std::fflush(stdout);
    return 0;
}
