/*
 * Implements a GET-only HTTP/1.1 client on one reused socket connection. Open clears all request
 * state, resolves the host and connects. Send writes the prepared request, reads the header
 * through Exchange, and then either follows a 3xx Location by calling Open again or, on a 2xx,
 * picks the body framing in DecideFraming. The body then comes through NextPiece, which dispatches
 * on that framing to the receive buffer or to NextChunk, while received_ counts bytes against the
 * body limit. ReadBody gathers every piece and Unpack inflates gzip, and the atomic aborted_ flag
 * is checked between steps so that an Abort from another thread ends the work.
 */
#include "HttpConponenet.h"

#include "DataBlock.h"
#include "Gunzip.h"
#include "HostResolver.h"
#include "HttpResponseHeader.h"
#include "Progress.h"
#include "UrlSplit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace {

// The most bytes one ReadBlock asks for in a length-framed or to-close body; a chunked body is
// handed out a whole chunk at a time instead.
constexpr std::size_t kBlockBytes = 8099;
// The read size ReadBody asks for per piece; all pieces go into one string, so this only sets how
// many reads a large body takes.
constexpr std::size_t kBodyPieceBytes = 64 * 1024;

// Built anew by each Open, including the Opens that Send makes for redirects, and sent unchanged
// by each Exchange; the Referer is the requested URL itself.
std::string BuildGetRequest(const std::string& path, const std::string& host, const char* url)
{
    std::string request;
    request.reserve(512 + path.size() + std::strlen(url));
    request += "GET " + path + " HTTP/1.1\r\n";
    request += "User-Agent: Opera/9.80 (Windows NT 6.1; Edition IBIS) Presto/2.12.388 Version/12.15\r\n";
    request += "Host: " + host + "\r\n";
    request += "Referer: " + std::string(url) + "\r\n";
    request += "Accept: text/html, application/xml;q=0.9, application/xhtml+xml, image/png, image/webp, "
               "image/jpeg, image/gif, image/x-xbitmap, */*;q=0.1 \r\n";
    request += "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8 \r\n";
    request += "Accept-Encoding: gzip\r\n";
    request += "Connection: close\r\n";
    request += "\r\n";
    return request;
}

bool HasScheme(const std::string& location)
{
    const std::size_t colon = location.find("://");
    return colon != std::string::npos && colon > 0 &&
           std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// The chunk size that leads a chunk-size line (extensions after it are
// ignored); false when the line does not begin with a hex number.
bool ParseChunkSize(const std::string& line, std::uint64_t limit, std::uint64_t& size)
{
    // Blanks before the number are skipped, and the digits run until the first non-hex character,
    // so "1a;ext" gives 26.
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const std::size_t first = i;
    size = 0;
    for (; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
        size = size * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // The limit is at most kMaxBodyBytes and is checked after each digit, so size stays small
        // enough that the next size * 16 + 15 cannot wrap.
        if (size > limit)
            return false;
    }
    // False when no hex digit follows the blanks, as for "zz" or an empty line.
    return i > first;
}

} // namespace

IHttpComponent* CreateHttpComponent()
{
    // Reset gives a fresh object the same state it has after any later Reset.
    auto* component = new (std::nothrow) CHttpConponenet;
    if (component)
        component->Reset();
    return component;
}

void CHttpConponenet::SetTimeouts(int connectMs, int idleMs)
{
    connectTimeoutMs_ = connectMs;
    idleTimeoutMs_ = idleMs;
}

void CHttpConponenet::Release() { delete this; }

void CHttpConponenet::Reset()
{
    aborted_ = false;
    ClearRequestState();
}

// Only wakes and ends the connection; host, status and location stay until the next Open or Reset
// clears them.
void CHttpConponenet::Close() { connection_.Interrupt(); }

void CHttpConponenet::Abort()
{
    // The flag is set before the interrupt, so a call woken by the interrupt already sees aborted_
    // when it checks.
    aborted_ = true;
    connection_.Interrupt();
}

// Every Open, including those from Send's redirects, first drops the old connection and all
// request state, so status_ and location_ are cleared here.
bool CHttpConponenet::Open(const char* url, const char* method, int port)
{
    if (aborted_)
        return false;
    ClearRequestState();
    if (aborted_)  // an Abort while the old connection was let go
        return false;

    platform::UrlParts parts;
    // The port range is checked before the narrowing cast below, so 65536 fails instead of
    // wrapping to 0, which would mean the URL's port.
    if (!url || !method || port < 0 || port > 65535 || !platform::SplitUrl(url, parts) || parts.scheme != "http")
        return false;
    host_ = std::move(parts.host);
    path_ = std::move(parts.path);
    urlPort_ = parts.port;
    method_ = method;
    port_ = static_cast<std::uint16_t>(port);
    if (method_ != "GET")
        return false;  // no other request is spoken
    request_ = BuildGetRequest(path_, host_, url);
    // An explicit port wins over the URL's; ResolveHost may in turn replace it with a VORN_RESOLVE
    // mapping's port.
    return connection_.Connect(ResolveHost(host_, port_ != 0 ? port_ : urlPort_), connectTimeoutMs_);
}

bool CHttpConponenet::Send(int, int)
{
    if (aborted_)
        return false;
    // Cleared before any answer is read, so a failed Send reports no length left from an earlier
    // answer.
    contentLength_ = 0;
    received_ = 0;
    // redirects counts the redirects already followed: answers at 0 through 13 are followed, so 14
    // redirects at most, and a 3xx at 14 fails.
    for (int redirects = 0;; ++redirects) {
        const std::optional<CHttpResponseHeader> header = Exchange();
        if (!header)
            return false;
        const int status = header->Status();
        // Set for each answer read, so after a final 404 GetStatus gives 404; after a redirect
        // whose Open fails it stays at the 0 that Open cleared it to.
        status_ = status;
        if (status >= 200 && status <= 299) {
            DecideFraming(*header);
            return true;
        }
        // 1xx answers, statuses of 400 and above, and 0 for an unreadable status line all end Send
        // as a failure.
        if (status < 300 || status > 399 || redirects == kMaxRedirects)
            return false;
        const std::optional<std::string_view> location = header->Field("Location");
        if (!location || location->empty())
            return false;

        // method_ and port_ are copied first because Open clears them through ClearRequestState
        // before reading its arguments; an explicit port is thereby kept across redirects, even to
        // another host.
        const std::string target = AbsoluteLocation(std::string(*location));
        const std::string method = method_;
        const int port = port_;
        // Open clears location_, which is why the target is stored only after it returns.
        const bool opened = Open(target.c_str(), method.c_str(), port);
        location_ = target;  // reported also when it cannot be fetched (https)
        if (!opened)
            return false;
    }
}

const char* CHttpConponenet::GetLocation() { return location_.c_str(); }

int CHttpConponenet::GetStatus() { return status_; }

std::uint64_t CHttpConponenet::GetContentLength() { return contentLength_; }

bool CHttpConponenet::IsGzip() { return gzip_; }

IByteBlock* CHttpConponenet::ReadBlock()
{
    if (aborted_)
        return nullptr;
    std::string piece;
    const Piece next = NextPiece(piece, kBlockBytes);
    // The End is counted as progress here because a caller reading block by block never goes
    // through ReadBody.
    if (next == Piece::End)
        MarkProgress();
    // An ended body and a broken one both give null.
    if (next != Piece::Data)
        return nullptr;
    return new (std::nothrow) CDataBlock(std::move(piece));
}

IByteBlock* CHttpConponenet::ReadAll()
{
    if (aborted_)
        return nullptr;
    std::string body;
    // An empty body gives null here, while ReadText succeeds with an empty string; aborted_ is
    // checked again because an Abort during the read may still leave a complete result.
    if (!ReadBody(body) || aborted_ || body.empty() || !Unpack(body))
        return nullptr;
    return new (std::nothrow) CDataBlock(std::move(body));
}

bool CHttpConponenet::ReadText(IString* out)
{
    if (!out || aborted_)
        return false;
    out->Clear();
    std::string body;
    if (!ReadBody(body) || aborted_ || !Unpack(body))
        return false;
    if (std::memchr(body.data(), '\0', body.size()) == nullptr) {
        out->Assign(body.c_str());
    } else {
        // Only byte by byte does the interface carry a zero byte.
        for (char c : body) {
            // An unpacked body can reach kMaxInflatedBytes, so checking per byte lets an Abort
            // stop a long copy.
            if (aborted_)
                break;
            out->AppendChar(c);
        }
    }
    return !aborted_;
}

void CHttpConponenet::ClearRequestState()
{
    // The receive buffer is emptied along with the connection, so bytes left from the old answer
    // are never read as part of the next one.
    connection_.Close();
    receive_.Clear();
    host_.clear();
    path_.clear();
    method_.clear();
    request_.clear();
    location_.clear();
    status_ = 0;
    urlPort_ = 0;
    port_ = 0;
    contentLength_ = 0;
    received_ = 0;
    framing_ = Framing::None;
    gzip_ = false;
    endOfChunks_ = false;
}

std::optional<CHttpResponseHeader> CHttpConponenet::Exchange()
{
    std::string text;
    if (aborted_ || !connection_.SendAll(request_.data(), request_.size(), idleTimeoutMs_) ||
        !receive_.ReadHeader(text, kMaxHeaderBytes))
        return std::nullopt;
    MarkProgress(); // the server answered, whatever it said
    CHttpResponseHeader header(std::move(text));
    // Decided for every answer, redirects included; only the value from the final 2xx answer
    // reaches Unpack.
    gzip_ = header.FieldHasToken("Content-Encoding", "gzip") || header.FieldHasToken("Transfer-Encoding", "gzip");
    return header;
}

// Chunked wins over Content-Length, and a length of 0 falls through, so an HTTP/1.1 answer with
// length 0 and no Connection: close gets None and its body reads fail.
void CHttpConponenet::DecideFraming(const CHttpResponseHeader& header)
{
    contentLength_ = header.ContentLength();
    if (header.FieldHasToken("Transfer-Encoding", "chunked"))
        framing_ = Framing::Chunked;
    else if (contentLength_ != 0)
        framing_ = Framing::ByLength;
    else if (header.IsHttp10() || header.FieldHasToken("Connection", "close"))
        framing_ = Framing::ToClose;
    else
        framing_ = Framing::None;
}

std::string CHttpConponenet::AbsoluteLocation(const std::string& location) const
{
    if (HasScheme(location))
        return location;
    if (location.compare(0, 2, "//") == 0)
        return "http:" + location;
    const std::string authority = urlPort_ == 80 ? host_ : host_ + ":" + std::to_string(urlPort_);
    return "http://" + authority + (location.front() == '/' ? "" : "/") + location;
}

CHttpConponenet::Piece CHttpConponenet::NextPiece(std::string& out, std::size_t maxBytes)
{
    switch (framing_) {
    case Framing::Chunked:
        return NextChunk(out);
    case Framing::ByLength:
        if (received_ >= contentLength_)
            return Piece::End;
        // Caps the read to what is left: with contentLength_ 10000 and received_ 8099, a ReadBlock
        // asks for 1901 bytes.
        maxBytes = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, contentLength_ - received_));
        break;
    case Framing::ToClose:
        break;
    case Framing::None:
        return Piece::Failed;
    }
    const long long got = receive_.ReadSome(out, maxBytes);
    // A zero-byte read ends only a to-close body; in a length-framed body it leaves got at 0 and
    // so counts as a failure.
    if (got == 0 && framing_ == Framing::ToClose)
        return Piece::End;
    // A negative result, an error, adds nothing to the count.
    received_ += static_cast<std::uint64_t>(std::max(got, 0LL));
    return got > 0 && received_ <= kMaxBodyBytes ? Piece::Data : Piece::Failed;
}

CHttpConponenet::Piece CHttpConponenet::NextChunk(std::string& out)
{
    // Once the zero-size chunk is seen, every later call gives End without reading.
    if (endOfChunks_)
        return Piece::End;
    std::string line;
    do {  // blank lines: the CR LF after the previous chunk's data
        if (!receive_.ReadLine(line, kMaxChunkLineBytes))
            return Piece::Failed;
    } while (line.empty());
    std::uint64_t size = 0;
    // The limit shrinks as the body grows, so a chunk that would take the total past kMaxBodyBytes
    // is refused before its data is read; received_ never exceeds kMaxBodyBytes here, so the
    // subtraction cannot wrap.
    if (!ParseChunkSize(line, kMaxBodyBytes - received_, size))
        return Piece::Failed;
    if (size == 0) {
        endOfChunks_ = true;  // trailer lines after it are not read
        return Piece::End;
    }
    if (!receive_.ReadExact(out, static_cast<std::size_t>(size)))
        return Piece::Failed;
    received_ += size;
    return Piece::Data;
}

bool CHttpConponenet::ReadBody(std::string& body)
{
    if (framing_ == Framing::ByLength) {
        // Fails when an earlier ReadBlock already took the whole body, and when the declared
        // length is over the limit, before anything is read.
        if (received_ >= contentLength_ || contentLength_ > kMaxBodyBytes)
            return false;
        body.reserve(static_cast<std::size_t>(contentLength_ - received_));
    }
    for (;;) {
        switch (NextPiece(body, kBodyPieceBytes)) {
        case Piece::Data:
            break;
        case Piece::End:
            MarkProgress(); // a whole answer, however slowly it came
            return true;
        case Piece::Failed:
            return false;
        }
    }
}

bool CHttpConponenet::Unpack(std::string& body) const
{
    // An empty gzip body stays empty and succeeds without inflating; Gunzip is given
    // kMaxInflatedBytes as its limit.
    return !gzip_ || body.empty() || Gunzip(body, body, kMaxInflatedBytes);
}
