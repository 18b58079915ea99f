#include "FetchPage.h"
#include "HttpClientFixture.h"

#include <gtest/gtest.h>

#include <string>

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
