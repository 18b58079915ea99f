#include "UpdateRequest.h"

#include <algorithm>
#include <new>

namespace {

constexpr long kConnectTimeoutMs = 30000;
// A server that sends less than a byte a second for a minute has stalled.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 60;
constexpr int kPollMs = 1000;

// libcurl's global set-up runs once, before the first handle is made.
void InitCurl()
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw std::bad_alloc();
}

struct UrlHandle {
    ~UrlHandle() { curl_url_cleanup(url); }
    CURLU* url = curl_url();
};

bool Names(CURLU* url, CURLUPart part)
{
    char* value = nullptr;
    const bool named = curl_url_get(url, part, &value, 0) == CURLUE_OK;
    curl_free(value);
    return named;
}

} // namespace

struct UpdateRequest::Transfer {
    const Sink& sink;
    std::size_t maxBytes;
    CURL* easy;
    std::size_t received = 0;
    Result failure = Result::Ok; // why Write stopped the transfer
};

bool IsAcceptedUpdateUrl(const std::string& url)
{
    UrlHandle handle;
    if (!handle.url || curl_url_set(handle.url, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    if (curl_url_get(handle.url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return false;
    const std::string name = scheme;
    curl_free(scheme);
    return (name == "http" || name == "https") && !Names(handle.url, CURLUPART_USER) &&
           !Names(handle.url, CURLUPART_PASSWORD);
}

UpdateRequest::UpdateRequest()
{
    InitCurl();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!easy_ || !multi_) {
        curl_easy_cleanup(easy_);
        curl_multi_cleanup(multi_);
        throw std::bad_alloc();
    }
}

UpdateRequest::~UpdateRequest()
{
    curl_multi_cleanup(multi_);
    curl_easy_cleanup(easy_);
}

void UpdateRequest::Cancel()
{
    cancelled_ = true;
    curl_multi_wakeup(multi_);
}

UpdateRequest::Result UpdateRequest::Get(const std::string& url, std::size_t maxBytes, std::string& body)
{
    body.clear();
    return Get(url, maxBytes, [&body](std::string_view piece) {
        body.append(piece);
        return true;
    });
}

UpdateRequest::Result UpdateRequest::Get(const std::string& url, std::size_t maxBytes, const Sink& sink)
{
    if (!IsAcceptedUpdateUrl(url))
        return Result::RefusedUrl;
    if (PollLimitMs() == 0)
        return Result::TimedOut;
    Transfer transfer{sink, maxBytes, easy_};
    SetOptions(url, transfer);
    const CURLcode code = Perform(transfer);
    if (cancelled_)
        return Result::Cancelled;
    if (transfer.failure != Result::Ok)
        return transfer.failure;
    if (code != CURLE_OK)
        return Result::Unreachable;
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 ? Result::Ok : Result::NotOk;
}

void UpdateRequest::SetOptions(const std::string& url, Transfer& transfer)
{
    // Everything left unset keeps libcurl's default: no cookie engine, no
    // redirects followed, no content decoding, the environment's proxy.
    curl_easy_reset(easy_);
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) {
        curl_easy_setopt(easy_, CURLOPT_CAINFO, caFile_.c_str());
        curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // A transfer that ends while its name lookup hangs leaves the lookup's
    // thread behind instead of joining it, so that neither the deadline nor
    // Cancel waits for the name server; the thread frees itself once the
    // lookup returns.
    curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &UpdateRequest::Write);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &transfer);
}

size_t UpdateRequest::Write(char* data, size_t size, size_t count, void* userData)
{
    Transfer& transfer = *static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        transfer.failure = Result::NotOk; // an error page is never a body
        return CURL_WRITEFUNC_ERROR;
    }
    if (bytes > transfer.maxBytes - transfer.received) {
        transfer.failure = Result::TooLarge;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.received += bytes;
    if (!transfer.sink(std::string_view(data, bytes))) {
        transfer.failure = Result::SinkFailed;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

int UpdateRequest::PollLimitMs() const
{
    if (!deadline_)
        return kPollMs;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kPollMs));
}

CURLcode UpdateRequest::Perform(Transfer& transfer)
{
    // The multi interface, so that Cancel can wake a transfer that waits
    // for the network and end it on this thread. The deadline is kept here,
    // on the steady clock, so that what it ends is always TimedOut.
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    int running = 1;
    while (!cancelled_ && running && curl_multi_perform(multi_, &running) == CURLM_OK && running) {
        const int pollMs = PollLimitMs();
        if (pollMs == 0) {
            transfer.failure = Result::TimedOut;
            break;
        }
        curl_multi_poll(multi_, nullptr, 0, pollMs, nullptr);
    }
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE)
            code = message->data.result;
    }
    curl_multi_remove_handle(multi_, easy_);
    return code;
}
