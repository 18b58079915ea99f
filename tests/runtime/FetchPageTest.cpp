#include "FetchPage.h"
#include "HttpClientFixture.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

using MYSTRING_QV::CMyString;

class FetchPageTest : public ::testing::Test {
protected:
    RawHttpServer server_;
    Released<IHttpComponent> http_{CreateHttpComponent()};
};

TEST_F(FetchPageTest, ReadsThePageAndHearsWhereItWasSentBeforeTheBody)
{
    server_.Serve("/link", Redirect("/page"));
    server_.Serve("/page", OkAnswer("<p>body</p>"));
    CMyString page("stale");
    std::string heard;
    bool bodyReadBeforeRedirect = true;
    EXPECT_TRUE(FetchPage(*http_, server_.Url("/link").c_str(), page, [&](const char* location) {
        heard = location;
        bodyReadBeforeRedirect = !page.empty();
    }));
    EXPECT_EQ(std::string(page), "<p>body</p>");
    EXPECT_EQ(heard, server_.Url("/page"));
    EXPECT_FALSE(bodyReadBeforeRedirect);

    heard.clear();
    EXPECT_TRUE(FetchPage(*http_, server_.Url("/page").c_str(), page, [&](const char* location) { heard = location; }));
    EXPECT_EQ(heard, ""); // no redirect, nothing to hear
}

TEST_F(FetchPageTest, AFailedFetchLeavesNoPageAndTheClientReady)
{
    server_.Serve("/page", OkAnswer("<p>body</p>"));
    CMyString page("stale");
    EXPECT_FALSE(FetchPage(*http_, server_.Url("/missing").c_str(), page));
    EXPECT_TRUE(page.empty());
    EXPECT_FALSE(FetchPage(*http_, "https://tls.example/", page));
    EXPECT_TRUE(FetchPage(*http_, server_.Url("/page").c_str(), page));
    EXPECT_EQ(std::string(page), "<p>body</p>");
}

// A failed fetch names the step that failed, and a redirect is heard even
// when its target cannot be fetched: the link was followed. Whether the
// server answered at all is told apart from the step: an error status below
// 500 and a redirect are answers; no connection, a 5xx, a dropped or cut
// answer are none.
TEST_F(FetchPageTest, AFailedFetchNamesItsStep)
{
    std::uint16_t closedPort = 0;
    ::close(ListenOnLoopback(1, closedPort));  // nothing listens there any more
    server_.Serve("/unavailable", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
    server_.Serve("/gone", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    server_.Serve("/dropped", std::string());
    server_.Serve("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<p>");
    server_.Serve("/link", Redirect("/unavailable"));
    server_.Serve("/page", OkAnswer("<p>body</p>"));
    const struct {
        std::string url;
        FetchFailure failure;
        std::string heard;
        bool answered;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", FetchFailure::Connect, "", false},
        {server_.Url("/unavailable"), FetchFailure::Answer, "", false},
        {server_.Url("/gone"), FetchFailure::Answer, "", true},
        {server_.Url("/dropped"), FetchFailure::Answer, "", false},
        {server_.Url("/cut"), FetchFailure::Body, "", false},
        {server_.Url("/link"), FetchFailure::Answer, server_.Url("/unavailable"), true},
        {server_.Url("/page"), FetchFailure::None, "", true},
    };
    for (const auto& c : cases) {
        CMyString page;
        std::string heard;
        FetchFailure failure = FetchFailure::Connect;
        const bool fetched = FetchPage(*http_, c.url.c_str(), page, [&](const char* location) { heard = location; },
                                       &failure);
        EXPECT_EQ(fetched, c.failure == FetchFailure::None) << c.url;
        EXPECT_EQ(failure, c.failure) << c.url;
        EXPECT_EQ(heard, c.heard) << c.url;
        EXPECT_EQ(GotAnswer(*http_, failure), c.answered) << c.url;

        bool answered = !c.answered;
        RedirectTarget(*http_, c.url.c_str(), &answered);
        EXPECT_EQ(answered, c.answered || c.failure == FetchFailure::Body) << c.url; // the body is not read
    }
}

TEST_F(FetchPageTest, RedirectTargetIsTheLastHopsAddress)
{
    server_.Serve("/link", Redirect("/hop"));
    server_.Serve("/hop", Redirect("https://tls.example/final"));
    server_.Serve("/page", OkAnswer("<p>body</p>"));
    // The last hop cannot be fetched here, yet its address is known.
    EXPECT_EQ(std::string(RedirectTarget(*http_, server_.Url("/link").c_str())), "https://tls.example/final");
    EXPECT_EQ(std::string(RedirectTarget(*http_, server_.Url("/page").c_str())), "");
    EXPECT_EQ(std::string(RedirectTarget(*http_, "http://")), "");
    EXPECT_EQ(server_.Hits("/page"), 1);

    CMyString page;
    EXPECT_TRUE(FetchPage(*http_, server_.Url("/page").c_str(), page)); // the client is free again
}

} // namespace
