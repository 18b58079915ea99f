/*
 * Tests that Abort and Close, called from another thread, end an HTTP component call that is
 * blocked in connect, in the header or in the body. Each test makes a RawHttpServer script or a
 * filled Listener stall the call, and InterruptedCall runs it on a worker thread and interrupts
 * it. After Abort the component refuses work until Reset; after Close only the current transfer
 * ends.
 */
#include "HttpClientFixture.h"
#include "Thread.h"

#include <chrono>
#include <future>

// Abort and Close come from other threads while the component's own thread
// is blocked; these also run under ThreadSanitizer.
namespace {

using MYSTRING_QV::CMyString;
using namespace std::chrono_literals;

// Runs `call` on the component's own thread and, once it blocks, aborts or
// closes from this one; the call must come back false, and promptly.
template <class Call>
bool InterruptedCall(CHttpConponenet& http, bool abort, Call call)
{
    // The promise carries the call's result from the worker thread back to this one.
    std::promise<bool> result;
    std::future<bool> done = result.get_future();
    platform::Thread worker;
    EXPECT_TRUE(worker.Start([&] { result.set_value(call()); }));
    // Still waiting after 100 ms shows the call is blocked before the interruption.
    EXPECT_EQ(done.wait_for(100ms), std::future_status::timeout);  // blocked
    if (abort)
        http.Abort();
    else
        http.Close();
    // The call must come back within 5 s of the interruption.
    EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
    worker.Join(INFINITE);
    return done.get();
}

TEST_F(HttpClient, AbortDuringConnectReturnsPromptly)
{
    // With backlog 0 and the accept queue filled, Open stays in connect.
    Listener listener(0);
    listener.Fill();
    const std::string url = listener.Url();
    EXPECT_FALSE(InterruptedCall(*http_, true, [&] { return http_->Open(url.c_str(), "GET", 0); }));
}

TEST_F(HttpClient, AbortDuringTheHeaderReturnsPromptlyAndHoldsUntilReset)
{
    // Only the status line is sent and the connection is held, so Send waits for the rest of the
    // header.
    server_.Serve("/stall", RawScript{{{"HTTP/1.1 200 OK\r\n", 0}}, RawHttpServer::Ending::Hold});
    server_.Serve("/after", OkAnswer("after reset"));
    ASSERT_TRUE(http_->Open(server_.Url("/stall").c_str(), "GET", 0));
    EXPECT_FALSE(InterruptedCall(*http_, true, [&] { return http_->Send(0, 0); }));

    // After Abort, Open and ReadText both fail at once until Reset is called.
    EXPECT_FALSE(http_->Open(server_.Url("/after").c_str(), "GET", 0));  // aborted until Reset
    CMyString text;
    EXPECT_FALSE(http_->ReadText(&text));
    http_->Reset();
    std::string after;
    ASSERT_TRUE(Fetch(server_.Url("/after"), &after));
    EXPECT_EQ(after, "after reset");
}

TEST_F(HttpClient, AbortDuringTheBodyReturnsPromptly)
{
    // 5000 body bytes out of a declared 100000 leave ReadText waiting for the rest.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 'x');
    server_.Serve("/stall", RawScript{{{head, 0}}, RawHttpServer::Ending::Hold});
    ASSERT_TRUE(http_->Open(server_.Url("/stall").c_str(), "GET", 0) && http_->Send(0, 0));
    CMyString text;
    EXPECT_FALSE(InterruptedCall(*http_, true, [&] { return http_->ReadText(&text); }));
}

TEST_F(HttpClient, CloseFromAnotherThreadEndsTheTransferButNotTheComponent)
{
    // One chunk is sent with no final chunk, so ReadText waits for more.
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n";
    server_.Serve("/stall", RawScript{{{head, 0}}, RawHttpServer::Ending::Hold});
    server_.Serve("/next", OkAnswer("next page"));
    ASSERT_TRUE(http_->Open(server_.Url("/stall").c_str(), "GET", 0) && http_->Send(0, 0));
    CMyString text;
    EXPECT_FALSE(InterruptedCall(*http_, false, [&] { return http_->ReadText(&text); }));
    std::string next;
    // After Close the next fetch succeeds without Reset.
    ASSERT_TRUE(Fetch(server_.Url("/next"), &next));  // no Reset needed
    EXPECT_EQ(next, "next page");
}

} // namespace
