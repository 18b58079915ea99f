#include "StalledNameServer.h"
#include "UpdateFixtures.h"
#include "UpdateRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Result = UpdateRequest::Result;

class UpdateRequestTest : public testing::Test {
protected:
    UpdateServer server_;
    UpdateRequest request_;
    std::string body_;
};

TEST_F(UpdateRequestTest, RefusedUrlsSendNothing)
{
    const std::string port = server_.BaseUrl().substr(std::string("http://127.0.0.1").size());
    for (const std::string& url : {"ftp://127.0.0.1" + port + "/f", "http://user:secret@127.0.0.1" + port + "/f",
                                  "https://user@127.0.0.1" + port + "/f", std::string("file:///etc/passwd"),
                                  "127.0.0.1" + port + "/f", std::string()}) {
        EXPECT_EQ(request_.Get(url, 100, body_), Result::RefusedUrl) << url;
    }
    EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(UpdateRequestTest, BodyArrivesAsSentUpToTheCap)
{
    const std::string bytes("\x1f\x8b\0raw\r\n", 8);
    server_.Put("/f", bytes);
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/f", bytes.size(), body_), Result::Ok);
    EXPECT_EQ(body_, bytes);
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/f", bytes.size() - 1, body_), Result::TooLarge);
}

TEST_F(UpdateRequestTest, OnlyStatus200Counts)
{
    server_.Put("/gone", "VERNUM=9.9.9", 404);
    int pieces = 0;
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/gone", 100,
                           [&](std::string_view) {
                               ++pieces;
                               return true;
                           }),
              Result::NotOk);
    EXPECT_EQ(pieces, 0);
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/missing", 100, body_), Result::NotOk);
}

TEST_F(UpdateRequestTest, RedirectsAreNotFollowed)
{
    server_.Put("/moved", "", 302);
    server_.Put("/target", "body");
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/moved", 100, body_), Result::NotOk);
    EXPECT_EQ(server_.Requests("/target"), 0);
}

TEST_F(UpdateRequestTest, SinkCanStopTheTransfer)
{
    server_.Put("/f", "body");
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/f", 100, [](std::string_view) { return false; }),
              Result::SinkFailed);
}

TEST_F(UpdateRequestTest, CancelFromAnotherThreadEndsAStalledTransfer)
{
    server_.Stall("/stall");
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        request_.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/stall", 100, body_), Result::Cancelled);
    canceller.join();
    // Only a hang fails this: a stalled transfer would wait a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    server_.Put("/f", "body");
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/f", 100, body_), Result::Cancelled);
    EXPECT_EQ(server_.Requests("/f"), 0);
}

TEST_F(UpdateRequestTest, DeadlineEndsATrickledTransferAndEveryLaterOne)
{
    server_.Put("/slow", std::string(200, 'x'));
    server_.Trickle("/slow", 1, std::chrono::milliseconds(100));
    request_.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/slow", 1000, body_), Result::TimedOut);

    server_.Put("/f", "body");
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/f", 100, body_), Result::TimedOut);
    EXPECT_EQ(server_.Requests("/f"), 0);
    request_.SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    EXPECT_EQ(request_.Get(server_.BaseUrl() + "/f", 100, body_), Result::Ok);
}

TEST_F(UpdateRequestTest, StalledNameLookupIsNotWaitedFor)
{
    const std::string port = server_.BaseUrl().substr(server_.BaseUrl().rfind(':'));
    const std::string url = std::string("http://") + StalledNameServer::kHost + port + "/f";
    const struct {
        const char* what;
        bool cancel; // else a deadline ends it
        Result result;
    } cases[] = {{"deadline", false, Result::TimedOut}, {"cancelled", true, Result::Cancelled}};
    for (const auto& [what, cancel, result] : cases) {
        SCOPED_TRACE(what);
        const StalledNameServer nameServer;
        // The last case's lookup, let go with its server, is gone first:
        // only this request's counts below.
        while (nameServer.Hanging() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        UpdateRequest request;
        std::atomic<bool> ended{false};
        std::thread canceller;
        if (cancel) {
            canceller = std::thread([&] {
                while (nameServer.Hanging() == 0 && !ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                request.Cancel();
            });
        } else {
            // Long enough for the lookup to have begun on a busy machine,
            // far shorter than its stall.
            request.SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(2));
        }
        EXPECT_EQ(request.Get(url, 100, body_), result);
        ended = true;
        EXPECT_EQ(nameServer.Hanging(), 1) << "the request waited for the lookup";
        if (canceller.joinable())
            canceller.join();
    }
}

} // namespace
