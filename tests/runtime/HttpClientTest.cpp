/*
 * Tests the HTTP client component against the fixture's scripted loopback server, either through
 * Fetch or by calling Open, Send and the read methods in that order. Each case registers an answer
 * under its own target with Serve. The server then records a hit count and the raw request for
 * each target, which lets tests check exactly what the client sent and how often. The cases cover
 * request bytes, body framing, compression, size limits, status codes, redirect chains and
 * Location resolution, timeouts, resets and block-wise reading.
 */
#include "HttpClientFixture.h"

namespace {

using MYSTRING_QV::CMyString;

TEST_F(HttpClient, SendsTheRequestByteForByte)
{
    // The fetch below names this host without a port and is still expected to reach server_, which
    // the test relies on MapHost to arrange.
    MapHost("www.baidu.example");
    server_.Serve("/s?wd=%E4%B8&pn=0", OkAnswer("x"));
    ASSERT_TRUE(Fetch("http://www.baidu.example/s?wd=%E4%B8&pn=0"));
    // The expected bytes fix the field order and the trailing space before CRLF on Accept and
    // Accept-Language. They also fix a Referer equal to the requested URL and Connection: close,
    // so any change to the request the client builds fails this comparison.
    EXPECT_EQ(server_.LastRequest("/s?wd=%E4%B8&pn=0"),
              "GET /s?wd=%E4%B8&pn=0 HTTP/1.1\r\n"
              "User-Agent: Opera/9.80 (Windows NT 6.1; Edition IBIS) Presto/2.12.388 Version/12.15\r\n"
              "Host: www.baidu.example\r\n"
              "Referer: http://www.baidu.example/s?wd=%E4%B8&pn=0\r\n"
              "Accept: text/html, application/xml;q=0.9, application/xhtml+xml, image/png, image/webp, "
              "image/jpeg, image/gif, image/x-xbitmap, */*;q=0.1 \r\n"
              "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8 \r\n"
              "Accept-Encoding: gzip\r\n"
              "Connection: close\r\n"
              "\r\n");
}

TEST_F(HttpClient, ReadsEveryFraming)
{
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    const std::string page = std::string(100000, 'p') + "end";
    // read says whether Fetch must succeed; text is compared only when read is true.
    struct Case {
        const char* name;
        std::string answer;
        bool read;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"by length", OkAnswer("hello"), true, "hello"},
        {"long body by length", OkAnswer(page), true, page},
        {"chunked 1a and 0", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + alphabet + "\r\n0\r\n\r\n",
         true, alphabet},
        {"chunk extension", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a;ext=1\r\n" + alphabet +
                                "\r\n0\r\n\r\n", true, alphabet},
        {"chunked wins over length", Chunked({"0123456789abcdef"}, "Content-Length: 10\r\n"), true,
         "0123456789abcdef"},
        {"many chunks", Chunked({"a", std::string(70000, 'b'), "c"}), true, "a" + std::string(70000, 'b') + "c"},
        {"HTTP/1.0 to the close", "HTTP/1.0 200 OK\r\n\r\nuntil the end", true, "until the end"},
        {"Connection: close to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + page, true, page},
        {"X-Content-Length is no length", "HTTP/1.1 200 OK\r\nX-Content-Length: 3\r\nConnection: close\r\n\r\nabcdef",
         true, "abcdef"},
        {"no framing", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nbody", false, ""},
        {"shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", false, ""},
        {"zero bytes inside", OkAnswer(std::string("a\0b", 3)), true, std::string("a\0b", 3)},
        {"gzip", OkAnswer(Deflated(page), "Content-Encoding: gzip\r\n"), true, page},
        {"zlib", OkAnswer(Deflated(page, true), "Content-Encoding:gzip\r\n"), true, page},
        {"gzip, chunked", Chunked({Deflated(page).substr(0, 100), Deflated(page).substr(100)}, "", "gzip, chunked"),
         true, page},
        {"gzip that does not inflate", OkAnswer("plain text", "Content-Encoding: gzip\r\n"), false, ""},
        {"gzip cut short", OkAnswer(Deflated(page).substr(0, Deflated(page).size() / 2), "Content-Encoding: gzip\r\n"), false, ""},
        {"empty gzip to the close", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n", true,
         ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A distinct target per case keeps one case's script from replacing another's.
        const std::string target = "/case" + std::to_string(i);
        server_.Serve(target, cases[i].answer);
        std::string text;
        EXPECT_EQ(Fetch(server_.Url(target), &text), cases[i].read) << cases[i].name;
        if (cases[i].read) {
            EXPECT_EQ(text, cases[i].text) << cases[i].name;
        }
    }
}

TEST_F(HttpClient, ABrokenBodyIsAFailedRead)
{
    // A chunked head; each body below breaks the chunk syntax or ends the stream early.
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    using Ending = RawHttpServer::Ending;
    const std::vector<std::pair<std::string, Ending>> broken = {
        {head + "1a\r\nabcdefghij", Ending::Close},                          // closed inside a chunk
        {head + "5\r\nabcde\r\n", Ending::Close},                            // ... before the last chunk
        {head + "zz\r\nabc\r\n0\r\n\r\n", Ending::Close},                    // a size line that is no number
        {head + std::string(2000, '1') + "\r\n", Ending::Close},             // a size line over 1 KiB
        {head + "FFFFFFFFFFFFFFFFFFFF\r\nabc\r\n0\r\n\r\n", Ending::Close},  // a size past every limit
        {"HTTP/1.0 200 OK\r\n\r\npart of a page", Ending::Reset},           // reset, not closed
    };
    for (size_t i = 0; i < broken.size(); ++i) {
        const std::string target = "/broken" + std::to_string(i);
        // One step with no delay, then the listed ending; Reset makes the server close abortively,
        // so even an HTTP/1.0 read-to-close body must count as failed.
        server_.Serve(target, RawScript{{{broken[i].first, 0}}, broken[i].second});
        EXPECT_FALSE(Fetch(server_.Url(target))) << i;
    }
}

TEST_F(HttpClient, APeerCannotPassTheLimits)
{
    const std::string mebibyte(1 << 20, 'm');
    // 17 chunks of 1 << 20 bytes total 17 MiB, one MiB past the 16 MiB cap.
    std::vector<std::string> seventeen(17, mebibyte);
    // 16777217 is 16 MiB plus one, and 33 << 20 zero bytes compress to little but inflate past 32
    // MiB, so the inflate limit is checked apart from the wire size.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"header over 64 KiB", "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(70000, 'f') + "\r\n\r\n"},
        {"declared length over 16 MiB", "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nabc"},
        {"declared length past 64 bits", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nabc"},
        {"chunks over 16 MiB", Chunked(seventeen)},
        {"read to the close over 16 MiB", "HTTP/1.0 200 OK\r\n\r\n" + std::string(17 << 20, 'c')},
        {"inflates past 32 MiB", OkAnswer(Deflated(std::string(33 << 20, '\0')), "Content-Encoding: gzip\r\n")},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string target = "/limit" + std::to_string(i);
        server_.Serve(target, cases[i].second);
        EXPECT_FALSE(Fetch(server_.Url(target))) << cases[i].first;
    }
}

TEST_F(HttpClient, StatusDecides)
{
    // Only the 2xx answers here are expected to pass. The 204 line carries a trailing 404 in its
    // reason text, which must be ignored, and 199 fails although it is close to 200.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nno", false},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno", false},
        {"HTTP/1.1 199 Odd\r\nContent-Length: 2\r\n\r\nno", false},
        {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", false},  // a redirect without Location
        {"HTTP/1.1 204 No Content 404\r\nContent-Length: 2\r\n\r\nok", true},
        {"garbage\r\n\r\n", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string target = "/status" + std::to_string(i);
        server_.Serve(target, cases[i].first);
        // && short-circuits, so Send runs only when Open succeeded, and the expected value covers
        // both calls together.
        EXPECT_EQ(http_->Open(server_.Url(target).c_str(), "GET", 0) && http_->Send(0, 0), cases[i].second)
            << cases[i].first;
    }
}

// A chain /hop0 -> /hop1 -> ... -> /hop<n> that ends with a page.
void ServeChain(RawHttpServer& server, int redirects)
{
    // For 14 redirects, /hop0 to /hop13 redirect one step onward and /hop14 answers, so the page
    // is exactly 14 redirects away.
    for (int i = 0; i < redirects; ++i)
        server.Serve("/hop" + std::to_string(i), Redirect("/hop" + std::to_string(i + 1)));
    server.Serve("/hop" + std::to_string(redirects), OkAnswer("landed"));
}

TEST_F(HttpClient, FollowsFourteenRedirects)
{
    MapHost("chain.example");
    ServeChain(server_, 14);
    std::string text;
    ASSERT_TRUE(Fetch("http://chain.example/hop0", &text));
    EXPECT_EQ(text, "landed");
    // After a chain, GetLocation reports the absolute URL of the final page, built with the mapped
    // host name.
    EXPECT_STREQ(http_->GetLocation(), "http://chain.example/hop14");
    // Exactly one hit per hop shows that no target in the chain is requested twice.
    for (int i = 0; i <= 14; ++i)
        EXPECT_EQ(server_.Hits("/hop" + std::to_string(i)), 1) << i;
}

TEST_F(HttpClient, RefusesAFifteenthRedirect)
{
    MapHost("chain.example");
    ServeChain(server_, 15);
    EXPECT_FALSE(Fetch("http://chain.example/hop0"));
    // /hop14 is fetched once and /hop15 never, so the client gets the fifteenth redirect but does
    // not follow it.
    EXPECT_EQ(server_.Hits("/hop14"), 1);
    EXPECT_EQ(server_.Hits("/hop15"), 0);
}

TEST_F(HttpClient, NoRedirectNoLocation)
{
    server_.Serve("/page", OkAnswer("x"));
    ASSERT_TRUE(Fetch(server_.Url("/page")));
    EXPECT_STREQ(http_->GetLocation(), "");
}

TEST_F(HttpClient, MakesRelativeLocationsAbsolute)
{
    MapHost("h.example");
    MapHost("other.example");
    // A host written with its port checks that the port stays in the resolved absolute URL.
    const std::string onPort = "127.0.0.1:" + std::to_string(server_.Port());
    struct Case {
        std::string from;
        std::string location;
        std::string want;
    };
    // The second case shows a bare name resolves against the root, /b.html, and not against /x/.
    // The third shows that a URL inside a query stays part of the path, and // takes the http
    // scheme.
    const std::vector<Case> cases = {
        {"http://h.example/x/from", "/a/b", "http://h.example/a/b"},
        {"http://h.example/x/from", "b.html", "http://h.example/b.html"},
        {"http://h.example/from", "/go?u=http://other.example/z", "http://h.example/go?u=http://other.example/z"},
        {"http://h.example/from", "http://other.example/y", "http://other.example/y"},
        {"http://h.example/from", "//other.example/y", "http://other.example/y"},
        {"http://" + onPort + "/from", "/a/b", "http://" + onPort + "/a/b"},
    };
    for (const Case& c : cases) {
        const std::string path = c.from.substr(c.from.find('/', 7));
        // Every host in the cases reaches server_, so scripts are keyed by path alone, and a later
        // Serve on /from replaces the earlier redirect.
        server_.Serve(path, Redirect(c.location));
        const std::string landing = c.want.substr(c.want.find('/', 7));
        server_.Serve(landing, OkAnswer("here"));
        std::string text;
        EXPECT_TRUE(Fetch(c.from, &text)) << c.location;
        EXPECT_EQ(text, "here") << c.location;
        EXPECT_EQ(http_->GetLocation(), c.want) << c.location;
    }
}

TEST_F(HttpClient, AnHttpsLocationIsReportedButNotFetched)
{
    server_.Serve("/to-tls", Redirect("https://secure.example/page"));
    ASSERT_TRUE(http_->Open(server_.Url("/to-tls").c_str(), "GET", 0));
    // Send fails because the https target is not fetched, yet the Location it was given stays
    // readable.
    EXPECT_FALSE(http_->Send(0, 0));
    EXPECT_STREQ(http_->GetLocation(), "https://secure.example/page");
}

TEST_F(HttpClient, OpenRefusesWhatItCannotSpeak)
{
    // Open is expected to refuse https, POST, a 1299-character path, a URL carrying CRLF and a
    // header line, a null URL and a host that does not resolve.
    EXPECT_FALSE(http_->Open("https://127.0.0.1/", "GET", 0));
    EXPECT_FALSE(http_->Open(server_.Url("/").c_str(), "POST", 0));
    EXPECT_FALSE(http_->Open(server_.Url("/" + std::string(1299, 'p')).c_str(), "GET", 0));
    EXPECT_FALSE(http_->Open(server_.Url("/a\r\nX-Injected: 1").c_str(), "GET", 0));
    EXPECT_FALSE(http_->Open(nullptr, "GET", 0));
    EXPECT_FALSE(http_->Open("http://unmapped-host.invalid/", "GET", 0));
}

TEST_F(HttpClient, ConnectionRefusedFailsOpen)
{
    std::string url;
    {
        Listener gone(1);
        url = gone.Url();  // a port nobody listens on any more
    }
    EXPECT_FALSE(http_->Open(url.c_str(), "GET", 0));
    // Send after a failed Open must also fail and not use a stale connection.
    EXPECT_FALSE(http_->Send(0, 0));
}

TEST_F(HttpClient, TheGivenPortOverridesTheUrls)
{
    server_.Serve("/page", OkAnswer("ported"));
    // A nonzero third argument replaces the port in the URL, port 1 here; the other tests pass 0
    // and keep the URL's port.
    ASSERT_TRUE(http_->Open("http://127.0.0.1:1/page", "GET", server_.Port()));
    ASSERT_TRUE(http_->Send(0, 0));
    CMyString text;
    ASSERT_TRUE(http_->ReadText(&text));
    EXPECT_EQ(std::string(text), "ported");
}

TEST_F(HttpClient, TrickledAnswersArriveWhole)
{
    // Content-Encoding: identity must not be treated as compressed.
    const std::string answer = Chunked({"slow", "ly"}, "Content-Encoding: identity\r\n");
    RawScript script;
    for (char c : answer)
        script.steps.push_back({std::string(1, c), 0});
    // The byte at the middle index waits 20 ms before it is sent, adding a pause in the middle of
    // the answer.
    script.steps[answer.size() / 2].delayMs = 20;
    server_.Serve("/trickle", script);
    std::string text;
    ASSERT_TRUE(Fetch(server_.Url("/trickle"), &text));
    EXPECT_EQ(text, "slowly");
}

TEST_F(HttpClient, ALengthBodyDoesNotWaitForTheClose)
{
    // Hold keeps the connection open after the answer until the server stops, so success shows the
    // client stops reading after Content-Length bytes.
    server_.Serve("/held", RawScript{{{OkAnswer("complete"), 0}}, RawHttpServer::Ending::Hold});
    std::string text;
    ASSERT_TRUE(Fetch(server_.Url("/held"), &text));
    EXPECT_EQ(text, "complete");
}

TEST_F(HttpClient, AnIdlePeerTimesOut)
{
    // ConnectTimesOut shows the first value limits the connect. Here the 100 ms second value must
    // end the wait on a peer that sends only the status line and then stays silent.
    http_->SetTimeouts(5000, 100);
    server_.Serve("/stall", RawScript{{{"HTTP/1.1 200 OK\r\n", 0}}, RawHttpServer::Ending::Hold});
    ASSERT_TRUE(http_->Open(server_.Url("/stall").c_str(), "GET", 0));
    EXPECT_FALSE(http_->Send(0, 0));
}

TEST_F(HttpClient, APeerThatResetsDoesNotKillTheProcess)
{
    Listener listener(4);
    // Open can succeed before any accept, because the listener's backlog completes the connection.
    ASSERT_TRUE(http_->Open(listener.Url().c_str(), "GET", 0));
    listener.AcceptAndReset();
    // The first send after the reset reports it, the next one would raise SIGPIPE.
    EXPECT_FALSE(http_->Send(0, 0));
    EXPECT_FALSE(http_->Send(0, 0));
}

TEST_F(HttpClient, ReadsBlocksAndAll)
{
    const std::string body(20000, 'b');
    server_.Serve("/length", OkAnswer(body));
    ASSERT_TRUE(http_->Open(server_.Url("/length").c_str(), "GET", 0) && http_->Send(0, 0));
    // After Send, the declared Content-Length is available.
    EXPECT_EQ(http_->GetContentLength(), 20000u);
    std::string gathered;
    while (IByteBlock* block = http_->ReadBlock()) {
        // Each block holds at most 8099 bytes and has a zero byte just past its size; the caller
        // gives each one back with Release.
        EXPECT_LE(block->GetSize(), 8099u);
        EXPECT_EQ(block->GetData()[block->GetSize()], '\0');
        gathered.append(block->GetData(), block->GetSize());
        block->Release();
    }
    EXPECT_EQ(gathered, body);
    // Once ReadBlock has drained the body, ReadAll has nothing left and returns null.
    EXPECT_EQ(http_->ReadAll(), nullptr);  // already read

    server_.Serve("/chunks", Chunked({"first", "second"}));
    ASSERT_TRUE(http_->Open(server_.Url("/chunks").c_str(), "GET", 0) && http_->Send(0, 0));
    std::vector<std::string> blocks;
    while (IByteBlock* block = http_->ReadBlock()) {
        blocks.emplace_back(block->GetData(), block->GetSize());
        block->Release();
    }
    // Each chunk comes back as its own block.
    EXPECT_EQ(blocks, (std::vector<std::string>{"first", "second"}));

    server_.Serve("/gzip", OkAnswer(Deflated(body), "Content-Encoding: gzip\r\n"));
    ASSERT_TRUE(http_->Open(server_.Url("/gzip").c_str(), "GET", 0) && http_->Send(0, 0));
    EXPECT_TRUE(http_->IsGzip());
    // ReadAll returns the whole inflated body as one block.
    Released<IByteBlock> all(http_->ReadAll());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(all->GetData(), all->GetSize()), body);

    server_.Serve("/empty", Chunked({}));
    ASSERT_TRUE(http_->Open(server_.Url("/empty").c_str(), "GET", 0) && http_->Send(0, 0));
    // A chunked body with no data chunks gives null from ReadAll.
    EXPECT_EQ(http_->ReadAll(), nullptr);
}

TEST_F(HttpClient, ServesManyPagesOneAfterAnother)
{
    for (int i = 0; i < 5; ++i)
        server_.Serve("/p" + std::to_string(i), OkAnswer("page " + std::to_string(i)));
    // One component is reused, and each Open starts a new request on it.
    for (int i = 0; i < 5; ++i) {
        std::string text;
        ASSERT_TRUE(Fetch(server_.Url("/p" + std::to_string(i)), &text));
        EXPECT_EQ(text, "page " + std::to_string(i));
    }
}

TEST_F(HttpClient, ConnectTimesOut)
{
    Listener listener(0);
    listener.Fill();
    http_->SetTimeouts(100, 5000);
    // Open must fail within the 100 ms connect limit once Fill has run on a listener made with
    // backlog 0.
    EXPECT_FALSE(http_->Open(listener.Url().c_str(), "GET", 0));
}

TEST(HttpFactory, MakesAResetComponent)
{
    // A fresh component reports an empty Location, no length, no gzip and nothing to read, and
    // ReadText fails for a null target as well.
    Released<IHttpComponent> http(CreateHttpComponent());
    ASSERT_NE(http, nullptr);
    EXPECT_STREQ(http->GetLocation(), "");
    EXPECT_EQ(http->GetContentLength(), 0u);
    EXPECT_FALSE(http->IsGzip());
    EXPECT_EQ(http->ReadBlock(), nullptr);
    CMyString text;
    EXPECT_FALSE(http->ReadText(&text));
    EXPECT_FALSE(http->ReadText(nullptr));
}

} // namespace
