#pragma once

// What the benchmarks of text readers share: the sizes a text grows to, how
// it grows, a real page to grow, and a timing that keeps the best of three
// runs.

#include "BaiduPages.h"
#include "DemoScenario.h"
#include "Repeated.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

constexpr std::size_t kMiB = 1 << 20;

// From `smallest` up, four times larger each, to the MiB given as the first
// argument (16 when none).
inline std::vector<std::size_t> SizesFromArguments(int argc, char** argv, std::size_t smallest)
{
    const std::size_t largest = static_cast<std::size_t>(argc > 1 ? std::max(1, std::atoi(argv[1])) : 16) * kMiB;
    std::vector<std::size_t> sizes;
    for (std::size_t size = smallest; size <= largest; size *= 4)
        sizes.push_back(size);
    return sizes;
}

// `unit` repeated after `prefix` to `bytes` at most (`unit` once at least).
inline std::string Filled(const std::string& prefix, const std::string& unit, std::size_t bytes)
{
    return prefix + Repeated(unit, std::max<std::size_t>(1, (std::max(bytes, prefix.size()) - prefix.size()) / unit.size()));
}

// The fixture server's result page for the demo's first keyword.
inline std::string DemoKeywordPage()
{
    const searchsim::Demo demo = searchsim::MakeDemo(std::chrono::sys_days{std::chrono::year{2014} / 3 / 7});
    return searchsim::KeywordPage(demo.scenario, demo.organisation.keywords.front());
}

// Milliseconds of the fastest of three runs: the machine's other work only
// ever adds.
template <class Run>
double BestOfThreeMs(Run run)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = i == 0 ? ms : std::min(best, ms);
    }
    return best;
}
