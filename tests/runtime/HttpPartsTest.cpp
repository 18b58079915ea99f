/*
 * Tests the parts beneath the HTTP client one at a time. These are the parsing of host override
 * lists and host resolution with overrides taken from the VORN_RESOLVE environment variable. They
 * also include response header parsing (status, fields, tokens, Content-Length) and gzip or zlib
 * inflation under an output size limit.
 */
#include "Gunzip.h"
#include "HostResolver.h"
#include "HttpResponseHeader.h"
#include "RawHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ResolveOverrides, ParsesEntriesAndSkipsMalformedOnes)
{
    // Spaces around names and addresses are trimmed and host names are lowercased. Entries without
    // '=', without a port, with an empty host, or with port 0 or 70000 are dropped, and so is the
    // empty tail. For "::1:8080" the split falls at the last colon, leaving ::1.
    const auto overrides = ParseResolveOverrides(
        "www.baidu.example=127.0.0.1:18080, News.Example = 127.0.0.2:81,bad,nohost=1.2.3.4,=1.1.1.1:80,"
        "zero=1.1.1.1:0,big=1.1.1.1:70000,v6.example=::1:8080,");
    ASSERT_EQ(overrides.size(), 3u);
    EXPECT_EQ(overrides.at("www.baidu.example").address, "127.0.0.1");
    EXPECT_EQ(overrides.at("www.baidu.example").port, 18080);
    EXPECT_EQ(overrides.at("news.example").address, "127.0.0.2");
    EXPECT_EQ(overrides.at("news.example").port, 81);
    EXPECT_EQ(overrides.at("v6.example").address, "::1");
}

std::string Describe(const Endpoint& endpoint)
{
    // This reads the address as IPv4, so it is only used on IPv4 results.
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(endpoint.address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(v4.sin_port));
}

TEST(ResolveHost, MappingComesBeforeDnsAndNamesItsPort)
{
    // The variable is set just before the call, so ResolveHost reads it at call time. It matches
    // the host case-insensitively, and the mapped port 18080 replaces the requested 80.
    setenv("VORN_RESOLVE", "www.baidu.example=127.0.0.3:18080", 1);
    const auto mapped = ResolveHost("WWW.Baidu.Example", 80);
    ASSERT_EQ(mapped.size(), 1u);
    EXPECT_EQ(Describe(mapped[0]), "127.0.0.3:18080");

    const auto plain = ResolveHost("127.0.0.4", 8081);  // not mapped: looked up as usual
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(Describe(plain[0]), "127.0.0.4:8081");

    setenv("VORN_RESOLVE", "www.baidu.example=not-an-address:80", 1);
    // A mapping whose address does not parse yields nothing at all, with no fallback to DNS.
    EXPECT_TRUE(ResolveHost("www.baidu.example", 80).empty());
    // Unset so that later tests resolve normally.
    unsetenv("VORN_RESOLVE");
}

TEST(ResponseHeader, FindsFieldsByNameAtTheStartOfALine)
{
    // Field names match only at the start of a line and case-insensitively, and a space before the
    // colon is allowed. So X-Content-Length and the Connection text inside X-Note are not taken.
    // "12abc" yields its leading 12, and Location is trimmed.
    const CHttpResponseHeader header("HTTP/1.1 200 OK\r\n"
                                     "X-Content-Length: 99\r\n"
                                     "content-length : 12abc\r\n"
                                     "Transfer-Encoding: gzip, Chunked\r\n"
                                     "Location:   /next  \r\n"
                                     "X-Note: Connection: close\r\n\r\n");
    EXPECT_EQ(header.Status(), 200);
    EXPECT_EQ(header.ContentLength(), 12u);
    EXPECT_EQ(header.Field("Location").value_or("?"), "/next");
    EXPECT_TRUE(header.FieldHasToken("Transfer-Encoding", "chunked"));
    EXPECT_TRUE(header.FieldHasToken("Transfer-Encoding", "gzip"));
    EXPECT_FALSE(header.FieldHasToken("Connection", "close"));
    EXPECT_FALSE(header.Field("Content-Encoding"));
    EXPECT_FALSE(header.IsHttp10());
}

TEST(ResponseHeader, StatusComesFromTheStatusLineOnly)
{
    struct Case {
        const char* text;
        int status;
    };
    // The status must be exactly three digits right after an HTTP version at the start of the
    // text, so 2000, a code after the reason, ICY and leading markup all give 0.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", 200},
        {"HTTP/1.0 302 Found\r\n\r\n", 302},
        {"HTTP/1.1 404 Not Found since 2013\r\n\r\n", 404},
        {"HTTP/1.1 200\r\n\r\n", 200},
        {"HTTP/1.1 2000 OK\r\n\r\n", 0},
        {"HTTP/1.1 OK 200\r\n\r\n", 0},
        {"ICY 200 OK\r\n\r\n", 0},
        {"<html>HTTP/1.1 200 OK\r\n\r\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHttpResponseHeader(c.text).Status(), c.status) << c.text;
}

TEST(ResponseHeader, HugeContentLengthSaturates)
{
    const CHttpResponseHeader header("HTTP/1.1 200 OK\r\nContent-Length: 999999999999999999999999\r\n\r\n");
    // A value past 64 bits saturates at UINT64_MAX rather than wrapping.
    EXPECT_EQ(header.ContentLength(), UINT64_MAX);
}

TEST(Gunzip, InflatesGzipAndZlibAndRefusesTheRest)
{
    std::string page;
    // Builds at least 300000 bytes of repetitive markup, so the compressed form is much smaller
    // than the page.
    for (int i = 0; page.size() < 300000; ++i)
        page += "<div class=\"result\" id=\"" + std::to_string(i) + "\">result text</div>\n";
    const std::string gzip = Deflated(page);
    struct Case {
        const char* name;
        std::string in;
        size_t limit;
        bool ok;
    };
    std::string corrupt = gzip;
    // XOR with a nonzero mask changes the middle byte, which must make inflation fail.
    corrupt[corrupt.size() / 2] ^= 0x55;
    const Case cases[] = {
        {"gzip", gzip, 1 << 20, true},
        {"zlib", Deflated(page, true), 1 << 20, true},
        {"empty", "", 1 << 20, false},
        {"not compressed", page, 1 << 20, false},
        {"corrupt", corrupt, 1 << 20, false},
        {"cut short", gzip.substr(0, gzip.size() / 2), 1 << 20, false},
        {"over the limit", gzip, page.size() - 1, false},
        {"exactly the limit", gzip, page.size(), true},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(Gunzip(c.in, out, c.limit), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(out, page) << c.name;
        }
    }
}

TEST(Gunzip, MayInflateIntoItsOwnInput)
{
    std::string text = Deflated("hello");
    // The same string serves as input and output.
    ASSERT_TRUE(Gunzip(text, text, 100));
    EXPECT_EQ(text, "hello");
}

} // namespace
