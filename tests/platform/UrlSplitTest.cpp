/*
 * Checks SplitUrl, which turns a URL into a lowercased scheme, a host as written, a port with a
 * default for the scheme, and a path that is never empty. It refuses text that is no usable URL
 * and text longer than its fixed buffers.
 */
#include "UrlSplit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::SplitUrl;
using platform::UrlParts;

TEST(SplitUrl, TakesThePartsApart)
{
    struct Case {
        std::string url;
        const char* scheme;
        const char* host;
        std::uint16_t port;
        const char* path;
    };
    // Expected results: user info and the fragment are dropped, a bare query gets the path "/", a
    // blank stays in the path, and a second "://" inside the query is not read as a scheme.
    const Case cases[] = {
        {"http://www.baidu.com/s?wd=a&pn=0", "http", "www.baidu.com", 80, "/s?wd=a&pn=0"},
        {"http://h", "http", "h", 80, "/"},
        {"http://h?x=1", "http", "h", 80, "/?x=1"},
        {"http://h:8080/a#fragment", "http", "h", 8080, "/a"},
        {"HTTP://Host.Example/A", "http", "Host.Example", 80, "/A"},
        {"https://h/x", "https", "h", 443, "/x"},
        {"http://user:secret@h:81/p", "http", "h", 81, "/p"},
        {"http://h/a b", "http", "h", 80, "/a b"},
        {"http://h/go?u=http://x/", "http", "h", 80, "/go?u=http://x/"},
    };
    for (const Case& c : cases) {
        UrlParts parts;
        ASSERT_TRUE(SplitUrl(c.url, parts)) << c.url;
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
}

TEST(SplitUrl, RefusesWhatIsNoUsableUrl)
{
    // Refused: no scheme, an empty host or scheme, a scheme starting with a digit, a port of 0,
    // above 65535, with a non-digit or empty, and CR LF, a tab or a NUL (kept by the explicit
    // length of 10) in the path.
    const std::string refused[] = {
        "", "www.baidu.com/s", "http://", "http:///path", "://h/", "1http://h/",
        "http://h:0/", "http://h:65536/", "http://h:8x/", "http://h:/",
        "http://h/a\r\nX-Injected: 1", "http://h/\ttab", std::string("http://h/\0", 10),
    };
    for (const std::string& url : refused) {
        UrlParts parts;
        EXPECT_FALSE(SplitUrl(url, parts)) << url;
    }
}

TEST(SplitUrl, KeepsTheSizeLimitsOfItsBuffers)
{
    UrlParts parts;
    // A host of 259 characters passes and one of 260 fails. A path of "/" plus 1298 characters
    // (1299 in all) passes and one more fails. The query counts toward the same limit, so "/?"
    // plus 1298 characters, which is 1300, fails.
    EXPECT_TRUE(SplitUrl("http://" + std::string(259, 'h') + "/", parts));
    EXPECT_FALSE(SplitUrl("http://" + std::string(260, 'h') + "/", parts));
    EXPECT_TRUE(SplitUrl("http://h/" + std::string(1298, 'p'), parts));
    EXPECT_EQ(parts.path.size(), 1299u);
    EXPECT_FALSE(SplitUrl("http://h/" + std::string(1299, 'p'), parts));
    EXPECT_FALSE(SplitUrl("http://h/?" + std::string(1298, 'q'), parts));
}

} // namespace
