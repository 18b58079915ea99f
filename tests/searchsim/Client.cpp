/*
 * Test-side HTTP helpers for talking to the fixture server. Get drives libcurl with every host and
 * port pinned to the server, so real-looking URLs reach it. Exchange writes raw request bytes over
 * a loopback socket and collects the reply until the server closes or goes quiet. Gunzip, Dechunk
 * and HeaderValue take those answers apart. Each Get and Exchange opens and closes its own
 * connection, so calls share no state.
 */
#include "Client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <stdexcept>

namespace {

// libcurl write and header callback: appends size*count bytes to the std::string given as user
// data and returns that same count, since libcurl treats any other return as an error and aborts
// the transfer.
size_t Append(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

Fetched Get(const searchsim::SearchSim& sim, const std::string& url, bool acceptGzip)
{
    CURL* curl = curl_easy_init();
    const std::string connectTo = "::" + sim.address() + ":" + std::to_string(sim.port());
    curl_slist* mapping = curl_slist_append(nullptr, connectTo.c_str());
    Fetched fetched;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, mapping);
    // Proxy use is turned off for every host, so a proxy set in the environment cannot take the
    // request away from the fixture.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // With an Accept-Encoding set, libcurl unpacks a gzip body itself, so body holds decoded bytes
    // while headers still show the server's Content-Encoding.
    if (acceptGzip)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
    // Header lines arrive verbatim with their CR LF endings, which HeaderValue relies on to split
    // lines.
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &fetched.headers);
    const CURLcode rc = curl_easy_perform(curl);
    // Read before cleanup frees the handle; it stays 0 when no response came back.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(mapping);
    // Only transport failures throw, and only after the handle and list are freed; HTTP statuses
    // such as 404 come back as ordinary results.
    if (rc != CURLE_OK)
        throw std::runtime_error(std::string("curl: ") + curl_easy_strerror(rc) + " for " + url);
    return fetched;
}

std::string Exchange(std::uint16_t port, const std::string& request, bool* closed, int quietMs)
{
    // Always IPv4 loopback, whatever address the server object reports; only the port comes from
    // the caller.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        throw std::runtime_error("connect failed");
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        // A timeout ends reading with closed left untouched, which is how callers tell a server
        // that holds the connection open from one that closes it.
        if (::poll(&wait, 1, quietMs) <= 0)
            break;
        char buffer[16384];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // A return of 0 is an orderly close by the server and a negative one a receive error, so
        // closed is set true only for the former.
        if (got <= 0) {
            if (closed)
                *closed = got == 0;
            break;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return received;
}

std::string EngineRequest(const std::string& host, const std::string& pathAndQuery)
{
    return "GET " + pathAndQuery + " HTTP/1.1\r\n"
           "User-Agent: Opera/9.80 (Windows NT 6.1; Edition IBIS) Presto/2.12.388 Version/12.15\r\n"
           "Host: " + host + "\r\n"
           "Referer: http://" + host + pathAndQuery + "\r\n"
           "Accept: text/html, application/xml;q=0.9, application/xhtml+xml, image/png, image/webp, image/jpeg, "
           "image/gif, image/x-xbitmap, */*;q=0.1 \r\n"
           "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8 \r\n"
           "Accept-Encoding: gzip\r\n"
           "Connection: close\r\n\r\n";
}

std::string Gunzip(const std::string& bytes)
{
    z_stream stream{};
    // Window bits 15 + 32 ask zlib for the largest window and automatic detection of a gzip or
    // zlib header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        throw std::runtime_error("inflateInit2");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    int rc = Z_OK;
    // Each pass drains up to 64 KiB of output. The loop runs while inflate returns Z_OK and stops
    // on Z_STREAM_END, on an error, or on Z_BUF_ERROR when input runs out early.
    while (rc == Z_OK) {
        char buffer[65536];
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Anything but a reached stream end, including truncated input, throws; bytes after the end of
    // the stream are ignored.
    if (rc != Z_STREAM_END)
        throw std::runtime_error("not a complete gzip stream");
    return out;
}

// Repeats size line, data, CR LF. E.g. "3\r\nabc\r\n0\r\n\r\n": size 3 is read, "abc" taken with
// its CR LF checked, then size 0 ends the loop, and the final CR LF must be all that remains; the
// result is "abc" with one chunk.
std::string Dechunk(const std::string& body, int* chunks)
{
    std::string out;
    int count = 0;
    size_t at = 0;
    for (;;) {
        const size_t lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string::npos)
            throw std::runtime_error("chunk size line missing");
        // The size is hex; an empty or non-hex line makes stoul throw.
        const size_t size = std::stoul(body.substr(at, lineEnd - at), nullptr, 16);
        at = lineEnd + 2;
        if (size == 0)
            break;
        if (body.compare(at + size, 2, "\r\n") != 0)
            throw std::runtime_error("chunk not ended by CR LF");
        out += body.substr(at, size);
        at += size + 2;
        ++count;
    }
    // Exactly one CR LF may follow the zero-size line, so trailer headers or extra bytes throw.
    if (body.compare(at, std::string::npos, "\r\n") != 0)
        throw std::runtime_error("bytes after the last chunk");
    if (chunks)
        *chunks = count;
    return out;
}

// Splits on CR LF and compares the name case-insensitively, but only when the colon sits right
// after it. The value starts two past the colon, skipping one space; e.g. "Location: /r/2" gives
// "/r/2". The first matching line wins, and the status line never matches because it has no colon
// at that position.
std::string HeaderValue(const std::string& headers, const std::string& name)
{
    size_t at = 0;
    while (at < headers.size()) {
        const size_t end = headers.find("\r\n", at);
        const std::string line = headers.substr(at, end - at);
        const size_t colon = line.find(':');
        if (colon == name.size()) {
            bool same = true;
            for (size_t i = 0; i < colon; ++i)
                same = same && std::tolower(static_cast<unsigned char>(line[i])) == std::tolower(static_cast<unsigned char>(name[i]));
            if (same)
                return line.substr(colon + 2);
        }
        // A last line without CR LF is still checked before the scan ends.
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return {};
}
