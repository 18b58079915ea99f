// Bytes on the wire: framing, gzip, keep-alive, faults, counters.
#include "Client.h"
#include "PageProbes.h"

#include "LinkToken.h"
#include "MediaPage.h"
#include "SearchSim.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using namespace searchsim;
using namespace std::chrono_literals;

namespace {

// The one article URL every test serves, and also the key for its faults and hit counts.
const std::string kPageUrl = "http://news.example.cn/a/1.html";

// Only `delivery` varies between calls, so the bytes from MediaPageBytes(Article()) are the
// decoded body expected under any framing or gzip setting.
MediaPage Article(Delivery delivery = {})
{
    return {.title = "种植牙价格表", .site = "京华健康网", .date = "2014-03-07",
            .paragraphs = {"正文第一段", "电话：400-660-8765"}, .delivery = delivery};
}

// `head` runs from the status line through the last header's CRLF. `body` is everything after the
// blank line, still framed and compressed; in a pipelined exchange it also holds every later
// answer.
struct Answer {
    std::string head;
    std::string body; // as framed on the wire
};

// Cuts at the first blank line only. For example, "H: v\r\n\r\nabc" gives end=4, head "H: v\r\n"
// (the +2 keeps the last header's line end) and body "abc". Input without a blank line becomes all
// head with an empty body.
Answer Split(const std::string& bytes)
{
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos)
        return {bytes, ""};
    return {bytes.substr(0, end + 2), bytes.substr(end + 4)};
}

// A connected client socket that the test reads itself.
class RawClient {
public:
    // A failed connect is recorded in connected_ instead of being raised, so Send returns false
    // and the caller's ASSERT_TRUE reports it.
    explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() { ::close(fd_); }

    // MSG_NOSIGNAL turns a write to a closed peer into an error return rather than a SIGPIPE that
    // would end the test process. A partial send still counts as success.
    bool Send(const std::string& bytes) { return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }

    // True when something (data or end of stream) arrives within `ms`.
    bool Readable(int ms)
    {
        // POLLIN is reported both for pending data and for an orderly close, which is why Readable
        // alone cannot tell them apart. A timeout of 0 checks without waiting.
        pollfd wait{fd_, POLLIN, 0};
        return ::poll(&wait, 1, ms) > 0;
    }

    // recv returns 0 only on an orderly close. If a byte was still pending, it is consumed and the
    // result is false.
    bool AtEnd()
    {
        char byte;
        return ::recv(fd_, &byte, 1, 0) == 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST(SearchSimWire, FramingFollowsTheDelivery)
{
    const std::string expected = MediaPageBytes(Article());
    // Three framings times two gzip settings gives six servers, each started fresh with a scenario
    // of its own.
    for (Framing framing : {Framing::ContentLength, Framing::Chunked, Framing::UntilClose}) {
        for (bool gzip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "framing " << static_cast<int>(framing) << " gzip " << gzip);
            Scenario scenario;
            // A small chunk size makes the chunked case split the body across several chunks,
            // which the EXPECT_GT below relies on.
            scenario.AddPage(kPageUrl, Article({.gzip = gzip, .framing = framing, .chunkSize = 100}));
            SearchSim sim(std::move(scenario));

            const Answer answer = Split(Exchange(sim.port(), EngineRequest("news.example.cn", "/a/1.html")));
            // The 15 characters compared are exactly the status line "HTTP/1.1 200 OK".
            ASSERT_EQ(answer.head.substr(0, 15), "HTTP/1.1 200 OK");
            EXPECT_EQ(HeaderValue(answer.head, "Connection"), "close");
            EXPECT_EQ(HeaderValue(answer.head, "Content-Encoding"), gzip ? "gzip" : "");
            std::string body = answer.body;
            switch (framing) {
            case Framing::ContentLength:
                // The length must equal the bytes after the head, so with gzip it is the
                // compressed size, not the page size.
                EXPECT_EQ(HeaderValue(answer.head, "Content-Length"), std::to_string(body.size()));
                break;
            case Framing::Chunked: {
                EXPECT_EQ(HeaderValue(answer.head, "Transfer-Encoding"), "chunked");
                int chunks = 0;
                // Dechunk strips the size lines and trailers and reports how many chunks it read.
                body = Dechunk(body, &chunks);
                EXPECT_GT(chunks, 1);
                break;
            }
            // With neither header present, the body ends only when the server closes, and Exchange
            // reads to end of stream to get it all.
            case Framing::UntilClose:
                EXPECT_EQ(HeaderValue(answer.head, "Content-Length"), "");
                EXPECT_EQ(HeaderValue(answer.head, "Transfer-Encoding"), "");
                break;
            }
            EXPECT_EQ(gzip ? Gunzip(body) : body, expected);
        }
    }
}

TEST(SearchSimWire, LargeResultPageComesChunkedAndGzipped)
{
    Scenario scenario;
    KeywordResults results;
    results.natural = {{.title = "种植牙", .target = kPageUrl, .date = "2014-3-7"}};
    // minPageBytes forces filler so the result page is large enough to be chunked and gzipped.
    results.minPageBytes = 600000;
    scenario.AddKeyword("种植牙", results);
    SearchSim sim(std::move(scenario));

    // The query is taken from the scenario's own keyword URL so the test does not spell the
    // percent-encoding itself.
    const std::string query = SplitUrl(sim.scenario().KeywordUrl("种植牙")).pathAndQuery;
    const Answer answer = Split(Exchange(sim.port(), EngineRequest("www.baidu.com", query)));
    EXPECT_EQ(HeaderValue(answer.head, "Transfer-Encoding"), "chunked");
    EXPECT_EQ(HeaderValue(answer.head, "Content-Encoding"), "gzip");
    int chunks = 0;
    const std::string page = Gunzip(Dechunk(answer.body, &chunks));
    EXPECT_GT(chunks, 10);
    EXPECT_GE(page.size(), 600000u);
    // The page must be more than 4/3 of the gzip stream. For example, a 600000-byte page must
    // arrive in under 450000 compressed bytes.
    EXPECT_GT(page.size(), 4 * Dechunk(answer.body).size() / 3) << "the filler must still compress somewhat";
    // The page must end with its closing tag, so the filler cannot cut it short.
    EXPECT_TRUE(page.ends_with("</html>\n"));
    // The filler adds no links: the probe still finds just the one natural result.
    EXPECT_EQ(ProbeKeywordPage(page).naturalLinks.size(), 1u);
}

TEST(SearchSimWire, KeepAliveAnswersInTurnAndHonoursClose)
{
    Scenario scenario;
    scenario.AddPage(kPageUrl, Article());
    SearchSim sim(std::move(scenario));

    // The three requests are sent in one write, so the server must parse and answer them in turn
    // on a single connection.
    const std::string request = "GET /a/1.html HTTP/1.1\r\nHost: news.example.cn\r\n\r\n";
    const std::string head = "HEAD /a/1.html HTTP/1.1\r\nHost: news.example.cn\r\n\r\n";
    const std::string closing = "GET /a/1.html HTTP/1.1\r\nHost: news.example.cn\r\nConnection: close\r\n\r\n";
    bool closed = false;
    const std::string bytes = Exchange(sim.port(), request + head + closing, &closed);
    EXPECT_TRUE(closed) << "the server ends the connection after an answer marked close";
    const std::string page = MediaPageBytes(Article());

    const Answer first = Split(bytes);
    EXPECT_EQ(HeaderValue(first.head, "Connection"), "keep-alive");
    // The first answer is followed directly by the second one's head. Slicing off page.size()
    // bytes therefore lands exactly on it.
    ASSERT_EQ(first.body.substr(0, page.size()), page);
    const Answer second = Split(first.body.substr(page.size()));
    // The HEAD answer advertises the GET body's length but sends no body, so its split body starts
    // with the third answer's head.
    EXPECT_EQ(HeaderValue(second.head, "Content-Length"), std::to_string(page.size()));
    const Answer third = Split(second.body);
    EXPECT_EQ(HeaderValue(third.head, "Connection"), "close");
    EXPECT_EQ(third.body, page);
    // The HEAD request counts as a hit too: 2 GETs + 1 HEAD = 3.
    EXPECT_EQ(sim.Hits(kPageUrl), 3);

    // Requests the server refuses.
    EXPECT_EQ(Exchange(sim.port(), "POST /a/1.html HTTP/1.1\r\nHost: news.example.cn\r\n\r\n").substr(0, 12),
              "HTTP/1.1 405");
    // A request without a Host header is refused with 400.
    EXPECT_EQ(Exchange(sim.port(), "GET /a/1.html HTTP/1.1\r\n\r\n").substr(0, 12), "HTTP/1.1 400");
}

TEST(SearchSimWire, FaultsFollowTheScriptAndRequestsAreCounted)
{
    Scenario scenario;
    scenario.AddKeyword("种植牙", {.natural = {{.title = "种植牙", .target = kPageUrl}}});
    scenario.AddPage(kPageUrl, Article());
    scenario.AddPage("http://news.example.cn/a/2.html", Article());
    SearchSim sim(std::move(scenario));
    const Scenario& s = sim.scenario();

    // Two failures, then the page; counted under any spelling of the URL.
    sim.SetFault("http://www.baidu.com/s?wd=种植牙", {.failure = Failure::ServerError, .times = 2});
    // A fault with times=2 is used up by the first two requests, and the third reaches the real
    // page. All three count as hits, even though the fault key was written unencoded and
    // KeywordUrl is percent-encoded.
    EXPECT_EQ(Get(sim, s.KeywordUrl("种植牙")).status, 503);
    EXPECT_EQ(Get(sim, s.KeywordUrl("种植牙")).status, 503);
    EXPECT_EQ(Get(sim, s.KeywordUrl("种植牙")).status, 200);
    EXPECT_EQ(sim.Hits(s.KeywordUrl("种植牙")), 3);

    // A prefix pattern, and an exact key that overrides it.
    sim.SetFault("http://news.example.cn/*", {.failure = Failure::ServerError, .status = 500});
    // An empty fault under an exact key takes precedence over the prefix pattern, so 2.html is
    // served normally.
    sim.SetFault("http://news.example.cn/a/2.html", {});
    EXPECT_EQ(Get(sim, kPageUrl).status, 500);
    EXPECT_EQ(Get(sim, "http://news.example.cn/a/2.html").status, 200);
    // The pattern counts every request under its prefix, here 1.html and 2.html; the earlier
    // searches were on another host.
    EXPECT_EQ(sim.Hits("http://news.example.cn/*"), 2);
    sim.ClearFault("http://news.example.cn/*");
    EXPECT_EQ(Get(sim, kPageUrl).status, 200);

    // Dropped: the connection closes without a byte.
    sim.SetFault(kPageUrl, {.failure = Failure::Drop, .times = 1});
    // A dropped request yields an empty exchange, with not even a status line. Since times=1, the
    // next request succeeds.
    EXPECT_EQ(Exchange(sim.port(), EngineRequest("news.example.cn", "/a/1.html")), "");
    EXPECT_EQ(Get(sim, kPageUrl).status, 200);

    // Latency and trickle delay the answer but do not change it.
    const std::string whole = Get(sim, kPageUrl).body;
    // The latency applies to every following request, not just to the keyed page.
    sim.SetLatency(120ms);
    sim.SetFault(kPageUrl, {.trickle = {.bytes = 256, .every = 2ms}});
    const auto start = std::chrono::steady_clock::now();
    const Fetched slow = Get(sim, kPageUrl);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(slow.body, whole);
    // This is a lower bound of the latency plus one 2ms pause per full 256-byte piece of the body.
    // For example, a 2000-byte body gives 7 pauses, so at least 134ms.
    EXPECT_GE(took, 120ms + 2ms * static_cast<int>(whole.size() / 256));

    // "*" matches every request, so it equals the total.
    EXPECT_EQ(sim.Hits("*"), sim.TotalHits());
    // Ten hits: three searches, 1.html and 2.html, one after clearing, the drop and its retry,
    // then `whole` and `slow`.
    EXPECT_EQ(sim.TotalHits(), 10);
}

// Pages in place of a result page come with status 200 on every search of
// both engines, while the links and media pages behind the results answer
// as usual.
TEST(SearchSimWire, SearchesAnswerTwoHundredWithoutAResultPage)
{
    Scenario scenario;
    scenario.AddKeyword("种植牙", {.natural = {{.title = "种植牙", .target = kPageUrl}}});
    scenario.Add360Keyword("种植牙", {{.title = "种植牙", .target = kPageUrl}});
    scenario.AddPage(kPageUrl, Article());
    SearchSim sim(std::move(scenario));
    const Scenario& s = sim.scenario();
    const std::string searches[] = {s.KeywordUrl("种植牙"), s.RankedUrl("种植牙", 2), s.InclusionUrl(kPageUrl),
                                    s.So360Url("种植牙")};
    // Each mode lists text that must appear on each host. An empty list means the body must be
    // empty.
    const struct {
        Failure failure;
        std::vector<std::string> baidu; // what the answer holds on Baidu's host
        std::vector<std::string> so360; // and on 360's
    } modes[] = {
        {Failure::VerificationPage, {"<title>百度安全验证</title>", "请完成下方验证后继续操作"}, {"请输入验证码后继续搜索"}},
        {Failure::EmptyPage, {}, {}},
        {Failure::ForeignPage, {"城市生活网"}, {"城市生活网"}},
    };
    for (const auto& mode : modes) {
        sim.SetFault(s.BaiduSearches(), {.failure = mode.failure});
        sim.SetFault(s.So360Searches(), {.failure = mode.failure});
        for (const std::string& search : searches) {
            const Fetched answer = Get(sim, search);
            const bool so360 = search == s.So360Url("种植牙");
            EXPECT_EQ(answer.status, 200) << search;
            const std::vector<std::string>& marks = so360 ? mode.so360 : mode.baidu;
            if (marks.empty()) {
                EXPECT_EQ(answer.body, "") << search;
            }
            for (const std::string& mark : marks)
                EXPECT_NE(answer.body.find(mark), std::string::npos) << search << mark;
            // No mode may contain any marker of a real result page.
            for (const char* resultMark : {"content_left", "res-list", "很抱歉"})
                EXPECT_EQ(answer.body.find(resultMark), std::string::npos) << search << resultMark;
        }
        // Faults on the searches leave the result redirects and the article untouched.
        const Fetched link = Get(sim, s.NaturalLink(kPageUrl));
        EXPECT_EQ(link.status, 302);
        EXPECT_EQ(HeaderValue(link.headers, "Location"), kPageUrl);
        EXPECT_NE(Get(sim, kPageUrl).body.find("种植牙价格表"), std::string::npos);
    }
    sim.ClearFault(s.BaiduSearches());
    sim.ClearFault(s.So360Searches());
    // After the faults are cleared, the real result page comes back.
    EXPECT_NE(Get(sim, searches[0]).body.find("content_left"), std::string::npos);
}

TEST(SearchSimWire, StallHoldsTheConnectionUntilStop)
{
    Scenario scenario;
    scenario.AddPage(kPageUrl, Article());
    SearchSim sim(std::move(scenario));
    // times=1 stalls only the first request; the Get below is served normally.
    sim.SetFault(kPageUrl, {.failure = Failure::Stall, .times = 1});

    RawClient stalled(sim.port());
    ASSERT_TRUE(stalled.Send(EngineRequest("news.example.cn", "/a/1.html")));
    // For 300ms there is neither data nor a close on the stalled connection.
    EXPECT_FALSE(stalled.Readable(300)) << "a stalled request gets no byte";

    // Other connections are served meanwhile; the fault was used up.
    EXPECT_EQ(Get(sim, kPageUrl).status, 200);
    // Serving another connection must not release the stalled one.
    EXPECT_FALSE(stalled.Readable(0));

    sim.Stop(); // must not wait for the stalled client
    // After Stop, the stalled client must see end of stream within 5 seconds.
    ASSERT_TRUE(stalled.Readable(5000));
    EXPECT_TRUE(stalled.AtEnd());
}

TEST(SearchSimWire, ResolveValueMapsEveryHostToTheServer)
{
    // The engine hosts are chosen here, and both the resolve value and the served keys follow
    // them.
    Scenario scenario({.baidu = "www.baidu.example", .so360 = "www.so.example"});
    scenario.AddKeyword("种植牙", {.natural = {{.title = "a", .target = "http://news.example.cn/a.html"}},
                                   .top = {{.title = "b", .target = "http://www.ruihekq.com/zt/1.html"}}});
    scenario.Add360Keyword("种植牙", {{"c", "http://bbs.example.com/t/1.html", "", "", {}}});
    scenario.AddRedirect("http://go.example.cn/r", {"http://final.example.cn/x"});
    scenario.AddIndexed("http://idx.example.cn/1.html", {"t", "", ""});
    SearchSim sim(std::move(scenario));

    // Each entry maps one host to the server's loopback port.
    const std::string at = "=127.0.0.1:" + std::to_string(sim.port());
    // The two engine hosts come first. The other served hosts follow in alphabetical order,
    // including both ends of the redirect and the indexed page's host.
    EXPECT_EQ(sim.ResolveValue(), "www.baidu.example" + at + ",www.so.example" + at + ",bbs.example.com" + at +
                                      ",final.example.cn" + at + ",go.example.cn" + at + ",idx.example.cn" + at +
                                      ",news.example.cn" + at + ",www.ruihekq.com" + at);
    // The hosts chosen are the ones served.
    EXPECT_EQ(Get(sim, sim.scenario().KeywordUrl("种植牙")).status, 200);
    // A hit is counted under the chosen engine host.
    EXPECT_EQ(sim.Hits("http://www.baidu.example/*"), 1);
}

TEST(SearchSimWire, RequestKeysAndLinkTokensAreSpellingProof)
{
    // Each pair must normalise to the same key. The pairs vary host case, the default port,
    // percent-encoding, a missing scheme and an empty path.
    const std::pair<const char*, const char*> same[] = {
        {"http://www.baidu.com/s?wd=种植牙", "WWW.Baidu.com:80/s?wd=%E7%A7%8D%E6%A4%8D%E7%89%99"},
        {"http://www.baidu.com/s?wd=inurl:http://a.cn/b", "www.baidu.com/s?wd=inurl%3Ahttp%3A%2F%2Fa%2Ecn%2Fb"},
        {"news.example.cn", "http://news.example.cn/"},
        {"http://h.cn?x=1", "h.cn/?x=1"},
    };
    for (auto [a, b] : same)
        EXPECT_EQ(RequestKey(a), RequestKey(b)) << a;
    // The query value is part of the key.
    EXPECT_NE(RequestKey("http://h.cn/a?x=1"), RequestKey("http://h.cn/a?x=2"));
    // Letters are kept, while spaces, '-' and '.' are all encoded.
    EXPECT_EQ(PercentEncode("a b-c.txt"), "a%20b%2Dc%2Etxt");

    // The targets cover the empty string, quotes with '&', and a non-ASCII host and path.
    for (const std::string target : {"", "http://news.example.cn/a/it's \"1\".html?a=1&b=2", "http://例子.cn/种植牙"}) {
        const std::string token = EncodeLinkToken(target);
        // Tokens use only letters, digits, '-' and '_', so they can sit in a URL unescaped.
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        EXPECT_EQ(DecodeLinkToken(token), target);
    }
    // A character outside that alphabet makes decoding fail with nullopt rather than return a
    // partial result.
    EXPECT_EQ(DecodeLinkToken("no*token"), std::nullopt);
}

} // namespace
