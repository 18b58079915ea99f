// A keyword monitor with 10,000 keywords and a scripted engine that fires
// both events for every keyword at full speed, on the local stack: how late
// a 10 ms timer on the UI thread fires meanwhile (worst, 99th percentile),
// the time until every result is stored, the final reload and the peak
// memory. Then the load of a category of 10,000 keywords with 20 result URLs
// each. Needs VORN_STACK_ENV.
#include "DBConnection.h"
#include "Messages.h"
#include "MonitorFixture.h"
#include "StackBench.h"

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeywords = 10000;
constexpr int kUrlsPerKeyword = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::vector<std::string> Keywords()
{
    std::vector<std::string> words;
    for (int i = 1; i <= kKeywords; ++i)
        words.push_back("keyword " + std::to_string(i));
    return words;
}

void StormFigures(const StackEnv& env)
{
    auto script = std::make_shared<ScriptedWordEngine::Script>();
    MonitorFixture fixture(env, Keywords(), [script] { return new ScriptedWordEngine(script); });
    if (!fixture.Open())
        throw std::runtime_error("the monitor did not load its keywords");

    std::vector<double> lateness;
    Clock::time_point expected = Clock::now() + std::chrono::milliseconds(10);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        lateness.push_back(std::max(0.0, Ms(now - expected)));
        expected = now + std::chrono::milliseconds(10);
    });
    timer.start(10);

    const auto start = Clock::now();
    fixture.Start("ruihekq.com", {"400-660-8765"});
    Clock::time_point stored{};
    PumpUntil([&] {
        if (stored == Clock::time_point{} && !fixture.monitor->IsRunning())
            stored = Clock::now();
        return stored != Clock::time_point{};
    }, std::chrono::minutes(10));
    fixture.WaitForReloadAfterRun();
    const auto reloaded = Clock::now();
    timer.stop();

    std::sort(lateness.begin(), lateness.end());
    const double worst = lateness.empty() ? 0 : lateness.back();
    const double p99 = lateness.empty() ? 0 : lateness[size_t(double(lateness.size() - 1) * 0.99)];
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("monitor, %d keywords, both events per keyword at full speed:\n", kKeywords);
    std::printf("  10 ms UI timer lateness: worst %.1f ms, 99th percentile %.1f ms (%zu ticks)\n", worst, p99,
                lateness.size());
    std::printf("  every result stored after %.0f ms\n", Ms(stored - start));
    std::printf("  final reload %.0f ms\n", Ms(reloaded - stored));
    std::printf("  peak memory %.0f MB\n", double(usage.ru_maxrss) / 1024);
}

void LoadFigures(const StackEnv& env)
{
    MonitorFixture fixture(env, Keywords(), {});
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
    QApplication app(argc, argv);
    return RunWithStack([](const StackEnv& env) {
        StormFigures(env);
        LoadFigures(env);
    });
}
