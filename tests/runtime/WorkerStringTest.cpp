#include "MyString.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(WorkerString, StripHtml)
{
    struct Case {
        const char* html;
        const char* want;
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
    };
    for (const Case& c : cases) {
        CMyString text(c.html);
        text.StripHtml();
        EXPECT_EQ(std::string(text), c.want) << c.html;
    }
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
