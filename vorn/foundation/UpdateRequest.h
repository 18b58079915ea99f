#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// One GET at a time from the maker's update server, under the rules every
// update download follows: an http or https URL that names no user or
// password, https always with certificate and host-name verification, no
// cookies, no redirects, the body exactly as sent (nothing decoded), the
// environment's proxy settings, only an answer with status 200 counts, and
// no more body than the caller allows.
// Cancel() is the one call another thread may make: it only wakes the
// transfer, which then ends on its own thread; that thread alone touches
// the transfer's handles.
class UpdateRequest {
public:
    enum class Result {
        Ok,
        RefusedUrl,  // not http or https, or it names a user or password
        Unreachable, // no connection, no answer, a certificate refused, a time-out
        NotOk,       // a status other than 200
        TooLarge,    // more body than allowed
        SinkFailed,  // the sink stopped the transfer
        Cancelled,
        TimedOut,    // the deadline passed
    };
    // Takes the body piece by piece, in order; false stops the transfer.
    using Sink = std::function<bool(std::string_view piece)>;

    // Throws std::bad_alloc when libcurl cannot make its handles.
    UpdateRequest();
    ~UpdateRequest();
    UpdateRequest(const UpdateRequest&) = delete;
    UpdateRequest& operator=(const UpdateRequest&) = delete;

    Result Get(const std::string& url, std::size_t maxBytes, const Sink& sink);
    // The same with the whole body in `body`, which is emptied first.
    Result Get(const std::string& url, std::size_t maxBytes, std::string& body);

    // From any thread: the running Get ends at once with Cancelled, and so
    // does every later one.
    void Cancel();

    // Every later Get ends with TimedOut once `deadline` has passed, the
    // name lookup, the connection and the whole body included.
    void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

    // For tests: verify servers against the authorities in this file alone
    // instead of the system's. Verification itself stays on.
    void TrustOnly(const std::string& caFile) { caFile_ = caFile; }

private:
    struct Transfer;
    static size_t Write(char* data, size_t size, size_t count, void* transfer);
    void SetOptions(const std::string& url, Transfer& transfer);
    // How long to wait for the network at a time: 0 once the deadline has passed.
    int PollLimitMs() const;
    // Runs the transfer until it ends, is cancelled or its deadline passes;
    // its curl result.
    CURLcode Perform(Transfer& transfer);

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr; // lives as long as the object, for Cancel's wake-up
    std::atomic<bool> cancelled_{false};
    std::string caFile_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// True for an http or https URL that names no user and no password.
bool IsAcceptedUpdateUrl(const std::string& url);
