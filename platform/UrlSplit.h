#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Our URL splitter, in place of the Windows one called with a host buffer of
// 260 bytes and a path buffer of 1300 (query kept in the path).
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;
    std::uint16_t port = 0;  // the URL's, else the scheme's default (0 when none is known)
    std::string path;        // path and query, never empty ("/" at least); no fragment
};

inline constexpr std::size_t kMaxUrlHostLength = 259;
inline constexpr std::size_t kMaxUrlPathLength = 1299;

// scheme://[user[:password]@]host[:port][/path][?query][#fragment]. False for
// text that is not such a URL, a host or path over its limit, a bad port, or
// any control character (it could split a request line).
bool SplitUrl(std::string_view url, UrlParts& parts);

} // namespace platform
