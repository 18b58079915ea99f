#include "UrlSplit.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The scheme's length when `url` begins with "scheme://", else 0.
std::size_t SchemeLength(std::string_view url)
{
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return 0;
    const bool valid = std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    return valid ? colon : 0;
}

std::uint16_t DefaultPort(const std::string& scheme)
{
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    if (scheme == "ftp")
        return 21;
    return 0;
}

bool ParsePort(std::string_view text, std::uint16_t& port)
{
    // Six or more digits cannot be a port, and the cap keeps value far from overflow; 0 and, for
    // example, 70000 are refused below.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

bool SplitUrl(std::string_view url, UrlParts& parts)
{
    const std::size_t schemeLength = SchemeLength(url);
    if (schemeLength == 0 || HasControlCharacter(url))
        return false;
    std::string scheme(url.substr(0, schemeLength));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });

    std::string_view rest = url.substr(schemeLength + 3);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view path = rest.substr(authorityEnd);

    // The last '@' is used, so a password that itself holds '@' is still dropped with the user.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::uint16_t port = DefaultPort(scheme);
    // An empty port, as in "h:", fails ParsePort; without a ':' the default stays, which is 0 for
    // an unknown scheme.
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
        if (!ParsePort(authority.substr(colon + 1), port))
            return false;
        authority = authority.substr(0, colon);
    }
    if (authority.empty() || authority.size() > kMaxUrlHostLength || path.size() > kMaxUrlPathLength)
        return false;

    parts.scheme = std::move(scheme);
    parts.host = std::string(authority);
    parts.port = port;
    // A path that starts with '?' gets a leading '/'; an empty one becomes "/" on the next lines.
    parts.path = path.empty() || path.front() == '/' ? std::string(path) : "/" + std::string(path);
    if (parts.path.empty())
        parts.path = "/";
    return true;
}

} // namespace platform
