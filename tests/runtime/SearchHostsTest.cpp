#include "SearchHosts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using MYSTRING_QV::CMyString;

TEST(SearchHosts, TheEnginesOwnUnlessSet)
{
    unsetenv("VORN_BAIDU_HOST");
    setenv("VORN_SO360_HOST", "", 1); // empty counts as unset
    EXPECT_EQ(BaiduHost(), "www.baidu.com");
    EXPECT_EQ(So360Host(), "www.so.com");

    setenv("VORN_BAIDU_HOST", "search.example.cn", 1);
    setenv("VORN_SO360_HOST", "so.example.cn", 1);
    EXPECT_EQ(BaiduHost(), "search.example.cn");
    EXPECT_EQ(So360Host(), "so.example.cn");
    unsetenv("VORN_BAIDU_HOST");
    unsetenv("VORN_SO360_HOST");
}

// The query goes out as the URL encoding of its UTF-8 form, byte by byte.
TEST(SearchHosts, BaiduQueryUrl)
{
    setenv("VORN_BAIDU_HOST", "search.example.cn", 1);
    EXPECT_EQ(std::string(BaiduQueryUrl(CMyString::Utf8ToAnsi("inurl:牙 a.cn"))),
              "http://search.example.cn/s?wd=inurl%3A%E7%89%99%20a%2Ecn");
    EXPECT_EQ(std::string(BaiduQueryUrl("")), "http://search.example.cn/s?wd=");
    unsetenv("VORN_BAIDU_HOST");
}

} // namespace
