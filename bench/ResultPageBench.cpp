// Reading a Baidu result page against its size and nesting: the fixture
// server's keyword page, those pages joined into larger ones, pages of
// unclosed tags nested ever deeper, pages of end tags that match nothing,
// pages of tiny nodes, and the costliest page still read. Prints the time
// per page and per MiB; reading in linear time keeps the latter flat within
// each shape.
//
//   result_page_bench [largest-MiB=16]

#include "BaiduResultPage.h"
#include "HtmlTreeCost.h"
#include "Repeated.h"
#include "TextBench.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Measure(const char* shape, const std::string& page)
{
    const double ms = BestOfThreeMs([&] { CBaiduResultPage().Parse(page); });
    const HtmlTreeCost cost = HtmlTreeCost::Of(page);
    std::printf("%-34s %9zu bytes  depth %7zu  %-7s %9.1f ms  %8.1f ms/MiB\n", shape, page.size(), cost.depth,
                cost.Affordable() ? "read" : "refused", ms, ms * kMiB / static_cast<double>(page.size()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::size_t> sizes = SizesFromArguments(argc, argv, kMiB / 4);
    const std::string keywordPage = DemoKeywordPage();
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
