// Fetches the same page sets from a loopback server with the worker
// libraries' HTTP client and with libcurl, and prints both times and the
// ratio ours / libcurl.
#include "HttpConponenet.h"
#include "MyString.h"
#include "RawHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each timed iteration fetches this many pages, so a reported time covers all 200 fetches of one
// set.
constexpr int kPagesPerSet = 200;
constexpr std::size_t kPageBytes = 150 * 1024;
constexpr std::size_t kChunkBytes = 8 * 1024;

// A result page of varied text, so that it packs like a real one.
std::string ResultPage()
{
    std::string page = "<html><head><meta charset=\"utf-8\"><title>results</title></head><body>\n";
    // Whole results are appended until the page reaches kPageBytes. The last one overshoots, so
    // resize below trims the page to exactly 153,600 bytes.
    for (unsigned i = 0; page.size() < kPageBytes; ++i) {
        // These products are unsigned, so large indexes wrap modulo 2^32 instead of overflowing.
        page += "<div class=\"result c-container\" id=\"" + std::to_string(i) + "\"><h3 class=\"t\"><a href=\"" +
                "http://www.baidu.example/link?url=" + std::to_string(i * 2654435761u) + "\">result title " +
                std::to_string(i * 7919u % 1000) + "</a></h3><div class=\"c-abstract\">" +
                std::to_string(2014 + i % 7) + "-" + std::to_string(1 + i % 12) + "-" + std::to_string(1 + i % 28) +
                " abstract text of the result, number " + std::to_string(i * 104729u) + "</div></div>\n";
    }
    page.resize(kPageBytes);
    return page;
}

std::string ChunkedGzipAnswer(const std::string& page)
{
    // The page is packed once and the chunks then cut from the packed bytes, since the content
    // coding applies to the whole body before chunking.
    const std::string packed = Deflated(page);
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: gzip\r\n"
                         "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    char size[32];
    // Chunk sizes are written in hex. For example, 20,000 packed bytes give chunks of 8192, 8192
    // and 3616 bytes, the last headed "e20".
    for (std::size_t at = 0; at < packed.size(); at += kChunkBytes) {
        const std::string chunk = packed.substr(at, kChunkBytes);
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        answer += size + chunk + "\r\n";
    }
    // A zero-size chunk followed by an empty line ends the chunked body.
    return answer + "0\r\n\r\n";
}

struct PageSet {
    const char* name;
    std::string url;
};

class Fixture {
public:
    Fixture() : page_(ResultPage())
    {
        // Both answers are built once, here, so every fetch is served the same prepared bytes.
        server_.Serve("/chunked-gzip", ChunkedGzipAnswer(page_));
        server_.Serve("/length", OkAnswer(page_, "Content-Type: text/html\r\n"));
        sets_ = {{"chunked gzip", server_.Url("/chunked-gzip")}, {"content length", server_.Url("/length")}};
    }
    const std::string& Page() const { return page_; }
    const std::vector<PageSet>& Sets() const { return sets_; }

private:
    std::string page_;
    RawHttpServer server_;
    std::vector<PageSet> sets_;
};

void Check(const std::string& got, const std::string& want, const char* who)
{
    // Each fetch is compared in full against the unpacked page. A mismatch throws and ends the
    // benchmark run.
    if (got != want)
        throw std::runtime_error(std::string(who) + " read a wrong page");
}

void FetchOurs(benchmark::State& state, const Fixture& fixture, const PageSet& set)
{
    // One client object serves every fetch. The || chain stops at the first step that returns
    // false.
    CHttpConponenet http;
    for (auto _ : state) {
        for (int i = 0; i < kPagesPerSet; ++i) {
            MYSTRING_QV::CMyString text;
            if (!http.Open(set.url.c_str(), "GET", 0) || !http.Send(0, 0) || !http.ReadText(&text))
                throw std::runtime_error("our client failed");
            Check(text, fixture.Page(), "our client");
        }
    }
}

// libcurl's write callback. Returning exactly size * count accepts the data, while any other count
// makes libcurl abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void FetchCurl(benchmark::State& state, const Fixture& fixture, const PageSet& set)
{
    CURL* curl = curl_easy_init();
    // The header list must outlive every perform call, so it is freed only after the loop.
    curl_slist* fields = curl_slist_append(nullptr, "Connection: close");
    curl_easy_setopt(curl, CURLOPT_URL, set.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
    // libcurl then asks for gzip and decodes the answer, so the body can be compared with the
    // unpacked page.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    for (auto _ : state) {
        for (int i = 0; i < kPagesPerSet; ++i) {
            std::string text;
            // The write target is set again on each fetch because text is a new local each time.
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
            if (curl_easy_perform(curl) != CURLE_OK)
                throw std::runtime_error("libcurl failed");
            Check(text, fixture.Page(), "libcurl");
        }
    }
    curl_slist_free_all(fields);
    curl_easy_cleanup(curl);
}

// Keeps each run's real time, so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With aggregates only, each benchmark reports mean, median and deviation rows. Only
            // the median is kept, keyed by the registered name, e.g. "ours/chunked gzip".
            if (run.aggregate_name == "median")
                seconds_[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;  // reported in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios(const std::vector<PageSet>& sets) const
    {
        std::printf("\n%d pages of %zu KB per set, loopback\n", kPagesPerSet, kPageBytes / 1024);
        for (const PageSet& set : sets) {
            // at() throws std::out_of_range if either benchmark of a set did not run, for example
            // when a filter excluded it.
            const double ours = seconds_.at(std::string("ours/") + set.name);
            const double curl = seconds_.at(std::string("libcurl/") + set.name);
            std::printf("%-15s ours %.3f s  libcurl %.3f s  ratio ours/libcurl %.2f\n", set.name, ours, curl,
                        ours / curl);
        }
    }

private:
    std::map<std::string, double> seconds_;
};

// Wall-clock time, the median of a few repetitions: a busy machine shows in
// single runs.
void Measured(benchmark::internal::Benchmark* benchmark)
{
    // Five repetitions with aggregates only print summary rows instead of each repetition.
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    // curl_global_init is called before any easy handle is made. curl_global_cleanup runs only
    // after every benchmark has finished.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The benchmarks hold references to fixture and its sets, so the fixture must live until the
    // benchmarks have run.
    const Fixture fixture;
    for (const PageSet& set : fixture.Sets()) {
        // These names must match the keys that PrintRatios looks up.
        benchmark::RegisterBenchmark((std::string("ours/") + set.name).c_str(), FetchOurs, std::cref(fixture),
                                     std::cref(set))
            ->Apply(Measured);
        benchmark::RegisterBenchmark((std::string("libcurl/") + set.name).c_str(), FetchCurl, std::cref(fixture),
                                     std::cref(set))
            ->Apply(Measured);
    }
    // Initialize reads the benchmark flags from argv after registration, so filters apply to the
    // registered names.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(fixture.Sets());
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
