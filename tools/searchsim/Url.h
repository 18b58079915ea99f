#pragma once

#include <optional>
#include <string>
#include <string_view>

// URL pieces as the server sees them. Every request and every scripted URL
// is reduced to one request key (lower-case host, then the percent-decoded
// path and query), so a test may name a page in any spelling the engines
// might send: raw UTF-8 or percent-encoded, with or without scheme and port.
namespace searchsim {

struct UrlParts {
    std::string host;          // lower case, without port
    std::string pathAndQuery;  // "/" when the URL has none
};

// Accepts "http://host[:port]/path?query", the same without the scheme, or
// a bare host. Throws std::invalid_argument for an empty text.
UrlParts SplitUrl(std::string_view url);

std::string HostOf(std::string_view url);

// Every byte that is not an ASCII letter or digit becomes %XX (upper-case
// hex): the encoding the engines apply to keywords.
std::string PercentEncode(std::string_view text);

// %XX becomes its byte; anything else (also '+' and a broken escape) stays.
std::string PercentDecode(std::string_view text);

// The path without its query.
std::string_view PathOf(std::string_view pathAndQuery);

// The decoded value of the first query parameter `name`, if present.
std::optional<std::string> QueryValue(std::string_view pathAndQuery, std::string_view name);

std::string RequestKey(std::string_view host, std::string_view pathAndQuery);
std::string RequestKey(std::string_view url);

// A key pattern is a request key, or a prefix of keys ending in '*'; "*"
// alone matches every request.
std::string KeyPattern(std::string_view urlPattern);
bool PatternMatches(std::string_view pattern, std::string_view key);

} // namespace searchsim
