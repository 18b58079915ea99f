#include "Router.h"

#include "BaiduPages.h"
#include "LinkToken.h"
#include "MediaPage.h"
#include "Prng.h"
#include "So360Page.h"
#include "StandInPages.h"
#include "Url.h"

#include <charconv>

namespace searchsim {
namespace {

// Server header values: the first goes to the Baidu host, the second to every other host,
// including 360 result pages and media pages.
const char kBaiduServer[] = "BWS/1.1";
const char kWebServer[] = "nginx";

// Reads a leading decimal integer. Because from_chars leaves value untouched on failure, "pn=abc"
// or an out-of-range number routes as offset 0, while "20x" routes as 20.
int ParseOffset(const std::string& text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

Response Router::Route(const Request& request) const
{
    const std::string key = RequestKey(request.host, request.target);
    // A redirect is looked up before a page, so a redirect scripted for a URL shadows a page
    // scripted for the same URL.
    if (const Redirect* redirect = scenario_.FindRedirect(key))
        return RedirectTo(redirect->location, redirect->status, request.host);
    if (const MediaPage* page = scenario_.FindPage(key)) {
        Response response;
        // Only the header names GBK. The body bytes come from MediaPageBytes, and gzip and framing
        // follow the page's own Delivery rather than the scenario's result delivery.
        response.contentType = page->charset == Charset::Utf8 ? "text/html; charset=utf-8" : "text/html; charset=GBK";
        response.headers.emplace_back("Server", kWebServer);
        response.headers.emplace_back("Vary", "Accept-Encoding");
        response.body = MediaPageBytes(*page);
        response.delivery = page->delivery;
        return response;
    }
    // Host names are compared exactly against the scenario's Hosts; any other spelling falls
    // through to 404.
    if (request.host == scenario_.hosts().baidu)
        return Baidu(request);
    if (request.host == scenario_.hosts().so360)
        return So360(request);
    return Error(404, request.host);
}

Response Router::Error(int status, const std::string& host) const
{
    Response response;
    response.status = status;
    response.headers.emplace_back("Server", ServerName(host));
    response.body = StatusPage(status, ServerName(host));
    return response;
}

// EmptyPage, like any failure that matches neither branch, leaves the body empty. Only the 360
// host gets the 360 verification page; every other host gets the Baidu one.
Response Router::StandIn(Failure failure, const std::string& host) const
{
    Response response;
    response.headers.emplace_back("Server", ServerName(host));
    if (failure == Failure::VerificationPage)
        response.body = VerificationPage(host == scenario_.hosts().so360);
    else if (failure == Failure::ForeignPage)
        response.body = ForeignPage();
    return response;
}

Response Router::Baidu(const Request& request) const
{
    const std::string_view path = PathOf(request.target);
    if (path == "/s") {
        const std::string keyword = QueryValue(request.target, "wd").value_or("");
        // Cuts the six-character "inurl:" prefix, so wd=inurl:news.example.cn/1.html asks
        // InclusionPage about "news.example.cn/1.html".
        if (keyword.starts_with("inurl:"))
            return ResultPage(InclusionPage(scenario_, keyword.substr(6)), kBaiduServer);
        // Any pn parameter, even an empty one, selects the ranked page. For example, pn=20 is
        // offset 20, which RankedUrl builds for page 3.
        if (const auto offset = QueryValue(request.target, "pn"))
            return ResultPage(RankedPage(scenario_, keyword, ParseOffset(*offset)), kBaiduServer);
        return ResultPage(KeywordPage(scenario_, keyword), kBaiduServer);
    }
    // The natural-result path and the promotion path both carry a link token in url. A missing
    // token, an undecodable one, or one that decodes to an empty target ends in 404.
    if (path == "/link" || path == "/baidu.php") {
        const auto token = QueryValue(request.target, "url");
        const auto target = token ? DecodeLinkToken(*token) : std::nullopt;
        if (target && !target->empty())
            return RedirectTo(*target, 302, request.host);
    }
    return Error(404, request.host);
}

Response Router::So360(const Request& request) const
{
    if (PathOf(request.target) != "/s")
        return Error(404, request.host);
    // A missing q is served as the empty keyword.
    return ResultPage(So360Page(scenario_, QueryValue(request.target, "q").value_or("")), kWebServer);
}

Response Router::ResultPage(std::string html, const std::string& server) const
{
    // Seeded with the body length, so the query id (16 hex digits) and the server-time cookie (0
    // to 299) repeat for the same page in every run.
    Prng prng(html.size());
    Response response;
    response.contentType = "text/html;charset=utf-8";
    response.headers = {{"Server", server},
                        {"Cache-Control", "private"},
                        {"Expires", "Thu, 01 Jan 1970 00:00:00 GMT"},
                        {"BDPAGETYPE", "1"},
                        {"BDQID", "0x" + prng.Hex(16)},
                        {"BDUSERID", "0"},
                        {"Set-Cookie", "BDSVRTM=" + std::to_string(prng.Below(300)) + "; path=/"}};
    response.body = std::move(html);
    // The scenario-wide delivery, which defaults to gzip with chunked framing.
    response.delivery = scenario_.resultDelivery();
    return response;
}

Response Router::RedirectTo(const std::string& location, int status, const std::string& host) const
{
    Response response;
    response.status = status;
    response.headers = {{"Server", ServerName(host)}, {"Location", location}};
    response.body = StatusPage(status, ServerName(host));
    return response;
}

std::string Router::ServerName(const std::string& host) const
{
    return host == scenario_.hosts().baidu ? kBaiduServer : kWebServer;
}

} // namespace searchsim
