#include "MyString.h"
#include "PerlRegex.h"
#include "Repeated.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>

namespace {

using MYSTRING_QV::CMyString;

TEST(WorkerString, UrlEncode)
{
    struct Case {
        std::string text;
        const char* want;
    };
    const Case cases[] = {
        {"a b-c.txt", "a%20b%2Dc%2Etxt"},
        {"\xE4\xB8", "%E4%B8"},
        {"", ""},
        {"AZaz09", "AZaz09"},
        {"_~/?=&%", "%5F%7E%2F%3F%3D%26%25"},
        {std::string("\0\xFF", 2), "%00%FF"},
        {"inurl:http://x.com/a", "inurl%3Ahttp%3A%2F%2Fx%2Ecom%2Fa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CMyString(c.text).UrlEncode()), c.want) << c.text;
}

TEST(WorkerString, ToInt)
{
    struct Case {
        const char* text;
        int want;
    };
    const Case cases[] = {
        {"200", 200},  {"  12", 12},      {"12abc", 12}, {"abc", 0},           {"", 0},
        {"-7", -7},    {"+8", 8},         {"\t\n 3", 3}, {"- 3", 0},           {"0x1A", 0},
        {"1 2", 1},    {"2147483647", 2147483647},       {"99999999999", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMyString(c.text).ToInt(), c.want) << c.text;
}

std::string Stripped(const std::string& html)
{
    CMyString text(html);
    text.StripHtml();
    return text;
}

// Stripping as first written down: the two patterns cut out match by match,
// each next search starting where the last cut was made, then the entities.
std::string StrippedByPatterns(std::string text)
{
    static const CPerlRegex blocks("<script.*?</script>|<style.*?</style>|<php.*?</php>", CPerlRegex::kSingleLine);
    static const CPerlRegex tags("<.*?>", CPerlRegex::kSingleLine);
    for (const CPerlRegex* pattern : {&blocks, &tags}) {
        for (auto match = pattern->Search(text); match; match = pattern->Search(text, match->Begin()))
            text.erase(match->Begin(), match->End() - match->Begin());
    }
    CMyString decoded(text);
    for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""},
                                           {"&nbsp;", " "}})
        decoded.Replace(entity, character);
    return decoded;
}

TEST(WorkerString, StripHtml)
{
    struct Case {
        std::string html;
        std::string want;
    };
    const Case cases[] = {
        {"<b>Tom</b> &amp; <em>Jerry</em>", "Tom & Jerry"},
        {"&amp;lt;", "&lt;"},
        {"a<script>var x = 1 < 2;</script>b", "ab"},
        {"a<SCRIPT>var x;</SCRIPT>b", "avar x;b"},
        {"<style>p{}</style><php>echo</php>x", "x"},
        {"a<script>x</script>b<script>y</script>c", "abc"},
        {"<div\nclass=\"t\">line</div\n>", "line"},
        {"&quot;q&quot;&nbsp;&gt;&lt;", "\"q\" ><"},
        {"a <b unclosed", "a <b unclosed"},
        {"<script>no end <b>bold</b>", "no end bold"},
        {"x > y", "x > y"},
        {"", ""},
        // The block that opens first goes, even when another closes sooner.
        {"<style<script</style>x</script>y", "xy"},
        {"<script<style</script>x</style>y", "xy"},
        {"<style<script</style><style<script</style></script>", ""},
        // An opening without its own close is an ordinary tag.
        {"a<script>b</style>c", "abc"},
        {"<php>a<script>b</php>c</script>d", "cd"},
        // Nested openings end at the first close.
        {"<script>a<script>b</script>c</script>d", "cd"},
        {"<scripts>a</script>b", "b"},
        {"a<script></script", "a</script"},
        // A tag runs to the first ">", across "<" and lines.
        {"a<b<c>d>e", "ad>e"},
        {"1 < 2 > 0", "1  0"},
        {"<>a<<>>b", "a>b"},
        {std::string("a<\0>b\0c", 7), std::string("ab\0c", 4)},
        // Entities decode in order, also where a cut joined them: the ones
        // after &amp; decode again from what it gave.
        {"&<b>amp;", "&"},
        {"&amp;amp;", "&amp;"},
        {"&amp;lt;&amp;gt;", "&lt;&gt;"},
        {"&amp;nbsp;&amp;quot;", " \""},
        {"&lt;b&gt;", "<b>"},
        {"&LT;&nbsp", "&LT;&nbsp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stripped(c.html), c.want) << c.html;
        EXPECT_EQ(Stripped(c.html), StrippedByPatterns(c.html)) << c.html;
    }
}

TEST(WorkerString, StripHtmlCutsAsThePatternsDo)
{
    static const char* const pieces[] = {
        "<script", "</script>", "<style", "</style>", "<php", "</php>", "<SCRIPT>", "</script", "<", ">", "a", "\n",
        "&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&", "lt;", "amp;",
    };
    std::mt19937 random(20140307);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 20000; ++round) {
        std::string html;
        for (int n = length(random); n > 0; --n)
            html += pieces[piece(random)];
        ASSERT_EQ(Stripped(html), StrippedByPatterns(html)) << html;
    }
}

// Every cut searched the rest of the text for the late script end: a
// megabyte took minutes.
TEST(WorkerString, StripHtmlOfAHostileMegabyte)
{
    EXPECT_EQ(Stripped(Repeated("<style<script</style>", 50000) + "</script>"), "");
    EXPECT_EQ(Stripped(Repeated("<b", 500000) + ">x"), "x");
}

TEST(WorkerString, EndsWithSlash)
{
    EXPECT_FALSE(CMyString("").EndsWithSlash());
    EXPECT_FALSE(CMyString("http://a/b").EndsWithSlash());
    EXPECT_TRUE(CMyString("http://a/").EndsWithSlash());
}

TEST(WorkerString, AppendsOneByte)
{
    CMyString text("ab");
    (text += 'c') += '\0';
    EXPECT_EQ(text.size(), 4u);
    EXPECT_EQ(std::string(text), std::string("abc\0", 4));
}

} // namespace
