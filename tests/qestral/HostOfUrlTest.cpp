/*
 * Checks that HostOfUrl drops a scheme in any letter case and everything from the first slash on,
 * keeps the host's case, and gives an empty host for a relative path, an empty string or null.
 */
#include "KeywordJob.h"

#include <gtest/gtest.h>

namespace {

TEST(HostOfUrl, DropsAnySchemeAndThePath)
{
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://www.a.cn/news/1.html", "www.a.cn"},
        {"https://www.a.cn/x", "www.a.cn"},
        {"HTTP://WWW.A.CN/x", "WWW.A.CN"},
        {"www.a.cn/x/y", "www.a.cn"},
        {"www.a.cn", "www.a.cn"},
        {"http://www.a.cn", "www.a.cn"},
        {"/relative/path", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostOfUrl(c.url), MYSTRING_QV::CMyString(c.host)) << (c.url ? c.url : "null");
}

} // namespace
