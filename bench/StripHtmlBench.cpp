// Stripping tags from a text: hostile titles (style openings that each hold
// a script opening, closed by one script end tag at the very end, the
// shape that made every cut search the whole rest of the text), the
// fixture server's keyword page and a media article, each at growing sizes.
// Prints the time per text and per MiB; linear stripping keeps the latter
// flat within each shape.
//
//   strip_html_bench [largest-MiB=16]

#include "MediaPage.h"
#include "MyString.h"
#include "TextBench.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Measure(const char* shape, const std::string& text)
{
    MYSTRING_QV::CMyString stripped;
    const double ms = BestOfThreeMs([&] {
        stripped = text;
        stripped.StripHtml();
    });
    std::printf("%-28s %9zu bytes -> %9zu  %10.1f ms  %9.1f ms/MiB\n", shape, text.size(), stripped.size(), ms,
                ms * kMiB / static_cast<double>(text.size()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::size_t> sizes = SizesFromArguments(argc, argv, kMiB / 16);
    const std::string keywordPage = DemoKeywordPage();
    const std::string article = searchsim::MediaPageBytes(
        {.title = "Implant prices &amp; <b>offers</b>", .site = "News", .date = "2014-3-7",
         .paragraphs = std::vector<std::string>(20, "A paragraph of the article, with <em>some</em> markup.")});

    for (const std::size_t size : sizes)
        Measure("<style<script</style> ...", Filled("", "<style<script</style>", size) + "</script>");
    Measure("fixture keyword page", keywordPage);
    for (const std::size_t size : sizes)
        Measure("fixture keyword pages", Filled("", keywordPage, size));
    Measure("media article", article);
    for (const std::size_t size : sizes)
        Measure("media articles", Filled("", article, size));
}
