// Reading a Baidu result page against its size and nesting: the fixture
// server's keyword page, those pages joined into larger ones, pages of
// unclosed tags nested ever deeper, pages of end tags that match nothing,
// pages of tiny nodes, and the costliest page still read. Prints the time
// per page and per MiB; reading in linear time keeps the latter flat within
// each shape.
//
//   result_page_bench [largest-MiB=16]

#include "BaiduPages.h"
#include "BaiduResultPage.h"
#include "DemoScenario.h"
#include "HtmlTreeCost.h"
#include "Repeated.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1 << 20;

void Measure(const char* shape, const std::string& page)
{
    const auto start = Clock::now();
    CBaiduResultPage reader;
    reader.Parse(page);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const HtmlTreeCost cost = HtmlTreeCost::Of(page);
    std::printf("%-34s %9zu bytes  depth %7zu  %-7s %9.1f ms  %8.1f ms/MiB\n", shape, page.size(), cost.depth,
                cost.Affordable() ? "read" : "refused", ms, ms * kMiB / static_cast<double>(page.size()));
    std::fflush(stdout);
}

// `unit` repeated to `bytes`, after `prefix`.
std::string Filled(const std::string& prefix, const std::string& unit, std::size_t bytes)
{
    return prefix + Repeated(unit, (std::max(bytes, prefix.size()) - prefix.size()) / unit.size());
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t largest = (argc > 1 ? std::max(1, std::atoi(argv[1])) : 16) * kMiB;
    std::vector<std::size_t> sizes;
    for (std::size_t size = kMiB / 4; size <= largest; size *= 4)
        sizes.push_back(size);

    const searchsim::Demo demo = searchsim::MakeDemo(std::chrono::sys_days{std::chrono::year{2014} / 3 / 7});
    const std::string keywordPage = searchsim::KeywordPage(demo.scenario, demo.organisation.keywords.front());
    Measure("fixture keyword page", keywordPage);
    for (const std::size_t size : sizes)
        Measure("fixture keyword pages joined", Filled("", keywordPage, size));

    for (const std::size_t levels : {10000, 20000, 40000, 140000, 600000})
        Measure("unclosed <a>, levels", Repeated("<a>", levels));
    for (const std::size_t size : sizes)
        Measure("unclosed <a>", Filled("", "<a>", size));

    const std::size_t levels = HtmlTreeCost::kMaxDepth - 10;
    const std::string deep = Repeated("<a>", levels);
    for (const std::size_t ends : {10000, 20000, 40000})
        Measure("</b> under 990 unclosed <a>", deep + Repeated("</b>", ends));
    for (const std::size_t size : sizes)
        Measure("</b> under 990 unclosed <a>", Filled(deep, "</b>", size));

    for (const std::size_t size : sizes)
        Measure("small nodes", Filled("", "x<!>", size));

    // Close to every bound: each end tag walks every level, then small nodes.
    const std::size_t ends = HtmlTreeCost::kMaxSteps / levels;
    const std::size_t fill = (HtmlTreeCost::kMaxNodes - levels - ends) / 2;
    Measure("costliest still read", deep + Repeated("</b>", ends) + Repeated("x<!>", fill));
}
