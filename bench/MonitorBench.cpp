// A keyword monitor with 10,000 keywords and a scripted engine that fires
// both events for every keyword at full speed, on the local stack: how late
// a 10 ms timer on the UI thread fires meanwhile (worst, 99th percentile),
// the time until every result is stored, the final reload and the peak
// memory. Then two runs through the real keyword engine, their lines shown
// in a log pane, each with the same timer's lateness and what took the UI
// thread's time: 2,000 keywords whose every fetch fails at once (their
// search hosts mapped to a loopback port where nothing listens), a run that
// stops early; and 1,200 keywords on the fixture search server whose searches
// answer 503 unless the keyword's number is a multiple of 3, so that
// failures and results alternate to the run's end. Then the load of a
// category of 10,000 keywords with 20 result URLs each. Needs
// VORN_STACK_ENV.
#include "DBConnection.h"
#include "DemoScenario.h"
#include "GetWordInfo.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MonitorFixture.h"
#include "OutputWnd.h"
#include "SearchSim.h"
#include "StackBench.h"
#include "StallMeter.h"

#include <QApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeywords = 10000;
constexpr int kFailingKeywords = 2000;
constexpr int kAlternatingKeywords = 1200;
constexpr int kUrlsPerKeyword = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::vector<std::string> Keywords(int count)
{
    std::vector<std::string> words;
    for (int i = 1; i <= count; ++i)
        words.push_back("keyword " + std::to_string(i));
    return words;
}

// Times every event the UI thread delivers while on, by kind: a posted
// message by its id, any other event by its receiver's class and type.
// Events delivered inside another one count with it.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    struct Cost {
        int count = 0;
        double totalMs = 0;
        double worstMs = 0;
        double worstCpuMs = 0;
    };

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!timing_ || depth_ > 0)
            return QApplication::notify(receiver, event);
        const std::string kind = Kind(receiver, event);
        ++depth_;
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = Ms(Clock::now() - start);
        const double cpuMs = ThreadCpuMs() - cpuStart;
        --depth_;
        Cost& cost = costs_[kind];
        ++cost.count;
        cost.totalMs += ms;
        cost.worstMs = std::max(cost.worstMs, ms);
        cost.worstCpuMs = std::max(cost.worstCpuMs, cpuMs);
        return handled;
    }

    void StartTiming()
    {
        costs_.clear();
        timing_ = true;
    }
    void StopTiming() { timing_ = false; }

    // The kinds that cost most in all, most first.
    void PrintCosts(size_t kinds) const
    {
        std::vector<std::pair<std::string, Cost>> sorted(costs_.begin(), costs_.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second.totalMs > b.second.totalMs; });
        sorted.resize(std::min(sorted.size(), kinds));
        for (const auto& [kind, cost] : sorted)
            std::printf("    %-28s %6d events, %7.1f ms in all, worst %6.1f ms (%5.1f ms on the CPU)\n",
                        kind.c_str(), cost.count, cost.totalMs, cost.worstMs, cost.worstCpuMs);
    }

private:
    static double ThreadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    static std::string Kind(QObject* receiver, QEvent* event)
    {
        if (const Message* message = PostedMessage(event))
            return "message " + std::to_string(message->id);
        return std::string(receiver->metaObject()->className()) + " event " + std::to_string(int(event->type()));
    }

    bool timing_ = false;
    int depth_ = 0;
    std::map<std::string, Cost> costs_;
};

// A run of the fixture's monitor, started once its keywords are shown:
// from the start on, how late a 10 ms timer on the UI thread fires and
// what took the UI thread's time.
class MeasuredRun {
public:
    MeasuredRun(MonitorFixture& fixture, TimedApplication& app) : app_(app)
    {
        if (!fixture.Open())
            throw std::runtime_error("the monitor did not load its keywords");
        // The first paints load the fonts: not part of the run.
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        lateness_.emplace();
        app_.StartTiming();
        start_ = Clock::now();
        fixture.Start("ruihekq.com", {"400-660-8765"});
    }

    Clock::time_point Start() const { return start_; }

    void Print()
    {
        app_.StopTiming();
        lateness_->Print("run");
        // Others' work on the machine delays the UI thread too: a late
        // tick with no costly event before it is the scheduler's.
        double load = 0;
        getloadavg(&load, 1);
        std::printf("  machine load meanwhile: %.1f for %u cores\n", load, std::thread::hardware_concurrency());
        std::printf("  UI thread's time by event:\n");
        app_.PrintCosts(6);
    }

private:
    TimedApplication& app_;
    std::optional<StallMeter> lateness_;
    Clock::time_point start_;
};

void StormFigures(const StackEnv& env, TimedApplication& app)
{
    auto script = std::make_shared<ScriptedWordEngine::Script>();
    MonitorFixture fixture(env, Keywords(kKeywords), [script] { return new ScriptedWordEngine(script); });
    MeasuredRun run(fixture, app);
    Clock::time_point stored{};
    PumpUntil([&] {
        if (stored == Clock::time_point{} && !fixture.monitor->IsRunning())
            stored = Clock::now();
        return stored != Clock::time_point{};
    }, std::chrono::minutes(10));
    fixture.WaitForReloadAfterRun();
    const auto reloaded = Clock::now();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("monitor, %d keywords, both events per keyword at full speed:\n", kKeywords);
    std::printf("  every result stored after %.0f ms\n", Ms(stored - run.Start()));
    std::printf("  final reload %.0f ms\n", Ms(reloaded - stored));
    std::printf("  peak memory %.0f MB\n", double(usage.ru_maxrss) / 1024);
    run.Print();
}

// A loopback port bound but not listening: every connection to it is
// refused at once.
class RefusingPort {
public:
    RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no loopback port to refuse connections on");
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(socket_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

// The log pane, fed as the main frame feeds it.
class LogPane {
public:
    explicit LogPane(LogLineQueue& queue) : feed_(queue, pane_)
    {
        pane_.resize(1200, 200);
        pane_.show();
    }
    void OnLineQueued()
    {
        ++lines_;
        feed_.OnLineQueued();
    }
    int Lines() const { return lines_; }

private:
    COutputWnd pane_;
    LogPaneFeed feed_;
    int lines_ = 0;
};

// A run of `keywords` through the real keyword engine to its end, its lines
// shown in a log pane as the main frame shows them.
void EngineRunFigures(const StackEnv& env, TimedApplication& app, const std::vector<std::string>& keywords,
                      const char* what)
{
    MonitorFixture fixture(env, keywords, [] { return CreateGetWordInfo(); });
    LogPane pane(fixture.log);
    MessageBoxRecorder boxes;  // a box at the run's end is answered at once
    fixture.main.onMessage = [&](const Message& message) {
        if (message.id == WM_LOG_TEXT_QUEUED)
            pane.OnLineQueued();
    };
    MeasuredRun run(fixture, app);
    if (!PumpUntil([&] { return !fixture.monitor->IsRunning(); }, std::chrono::minutes(10)) ||
        !fixture.WaitForReloadAfterRun())
        throw std::runtime_error(std::string("the run did not end: ") + what);
    const auto ended = Clock::now();
    PumpUntil([] { return false; }, std::chrono::milliseconds(2 * CoalescedRefresh::kIntervalMs));  // the last lines

    std::printf("monitor, %zu keywords through the keyword engine, %s:\n", keywords.size(), what);
    std::printf("  run over and reloaded after %.0f ms, %s keywords stored, %d log lines shown\n",
                Ms(ended - run.Start()), fixture.db.One("select count(*) from word where findtime <> ''").c_str(),
                pane.Lines());
    run.Print();
}

void FailingRunFigures(const StackEnv& env, TimedApplication& app)
{
    RefusingPort refusing;
    const std::string to = "=127.0.0.1:" + std::to_string(refusing.Port());
    setenv("VORN_BAIDU_HOST", "www.baidu.example", 1);
    setenv("VORN_SO360_HOST", "www.so.example", 1);
    setenv("VORN_RESOLVE", ("www.baidu.example" + to + ",www.so.example" + to).c_str(), 1);
    EngineRunFigures(env, app, Keywords(kFailingKeywords), "every fetch refused");
    for (const char* name : {"VORN_BAIDU_HOST", "VORN_SO360_HOST", "VORN_RESOLVE"})
        unsetenv(name);
}

// Never ten failures in a row, so the run is not given up: it goes through
// every keyword.
void AlternatingRunFigures(const StackEnv& env, TimedApplication& app)
{
    searchsim::Demo demo = searchsim::MakeDemo(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    const std::vector<std::string> keywords = searchsim::AddKeywordCopies(demo, kAlternatingKeywords);
    searchsim::SearchSim sim(std::move(demo.scenario));
    for (size_t i = 0; i < keywords.size(); ++i)
        if ((i + 1) % 3 != 0)
            sim.SetFault(sim.scenario().KeywordUrl(keywords[i]), {.failure = searchsim::Failure::ServerError});
    setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
    EngineRunFigures(env, app, keywords, "searches answering 503 unless the keyword's number is a multiple of 3");
    unsetenv("VORN_RESOLVE");
}

void LoadFigures(const StackEnv& env)
{
    MonitorFixture fixture(env, Keywords(kKeywords), {});
    for (int from = 1; from <= kKeywords; from += 1000) {
        std::string sql = "insert into urls(wordid, rankposition, grade, baiduurl, rawurl, domain, havefingerprint, "
                          "urltime, findtime) values";
        for (int id = from; id < from + 1000; ++id)
            for (int place = 1; place <= kUrlsPerKeyword; ++place)
                sql += std::string(id == from && place == 1 ? "(" : ",(") + std::to_string(id) + ",0," +
                       std::to_string(place) + ",'http://www.baidu.com/link?url=x','http://site" +
                       std::to_string(place) + ".example/a','site" + std::to_string(place) + ".example'," +
                       (place % 4 == 0 ? "1" : "0") + ",curdate(),now())";
        fixture.db.Exec(sql);
    }
    CDBConnection connection;
    std::vector<KeywordRow> rows;
    connection.getKeywords(MonitorFixture::kCategory, rows);  // connects
    const auto start = Clock::now();
    connection.getKeywords(MonitorFixture::kCategory, rows);
    std::printf("load of a category of %zu keywords with %d result URLs each: %.0f ms\n", rows.size(),
                kUrlsPerKeyword, Ms(Clock::now() - start));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    return RunWithStack([&](const StackEnv& env) {
        StormFigures(env, app);
        FailingRunFigures(env, app);
        AlternatingRunFigures(env, app);
        LoadFigures(env);
    });
}
