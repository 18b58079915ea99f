/*
 * Reduces URLs and request targets to request keys that can be compared. SplitUrl strips the
 * scheme and port and lower-cases the host. RequestKey joins that host to the percent-decoded path
 * and query, and PatternMatches compares such keys either exactly or by prefix. PercentEncode,
 * PercentDecode and QueryValue work on the text directly, without splitting the URL first.
 */
#include "Url.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace searchsim {
namespace {

// Returns -1 for any non-hex character, so PercentDecode can leave a broken escape as it stands.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string ToLower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

UrlParts SplitUrl(std::string_view url)
{
    if (url.empty())
        throw std::invalid_argument("empty URL");
    if (auto scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    const size_t pathStart = url.find_first_of("/?");
    std::string_view authority = url.substr(0, pathStart);
    // The last colon of the authority starts the port, so "a.b:8080" gives the host "a.b"; an
    // authority without a colon stays whole.
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos)
        authority = authority.substr(0, colon);
    UrlParts parts{ToLower(authority), "/"};
    if (pathStart != std::string_view::npos) {
        parts.pathAndQuery = std::string(url.substr(pathStart));
        // A query right after the host, as in "a.b?q=1", becomes "/?q=1", so it gives the same key
        // as "a.b/?q=1".
        if (parts.pathAndQuery.front() == '?')
            parts.pathAndQuery.insert(0, "/");
    }
    return parts;
}

std::string HostOf(std::string_view url)
{
    return SplitUrl(url).host;
}

std::string PercentEncode(std::string_view text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // The extra test keeps every byte at or above 0x80 escaped whatever the locale says, so
        // UTF-8 "é" becomes "%C3%A9" and a space becomes "%20".
        if (std::isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0F];
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two characters after it; one in the last two places is copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // For example, "%4a" gives 4 * 16 + 10 = 74, the byte 'J'.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string_view PathOf(std::string_view pathAndQuery)
{
    // When there is no '?', find returns npos and substr keeps the whole text.
    return pathAndQuery.substr(0, pathAndQuery.find('?'));
}

std::optional<std::string> QueryValue(std::string_view pathAndQuery, std::string_view name)
{
    const size_t question = pathAndQuery.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    std::string_view query = pathAndQuery.substr(question + 1);
    // Walks the pairs split by '&' and compares only the raw text before '='. A pair without '='
    // matches by its whole text and yields an empty value. The name is not decoded, so an encoded
    // name in the query never matches a plain `name`.
    while (!query.empty()) {
        const size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name)
            return PercentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

// Only the host is lower-cased; the path keeps its case, so "A.B/%41" gives "a.b/A".
std::string RequestKey(std::string_view host, std::string_view pathAndQuery)
{
    return ToLower(host) + PercentDecode(pathAndQuery);
}

std::string RequestKey(std::string_view url)
{
    UrlParts parts = SplitUrl(url);
    return RequestKey(parts.host, parts.pathAndQuery);
}

std::string KeyPattern(std::string_view urlPattern)
{
    if (urlPattern == "*")
        return "*";
    return RequestKey(urlPattern);
}

bool PatternMatches(std::string_view pattern, std::string_view key)
{
    // A trailing '*' turns the rest of the pattern into a prefix: "a.b/s*" matches "a.b/s?wd=x"
    // and also "a.b/s" itself.
    if (!pattern.empty() && pattern.back() == '*')
        return key.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
    return pattern == key;
}

} // namespace searchsim
