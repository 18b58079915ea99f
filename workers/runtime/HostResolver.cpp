/*
 * Resolves host names to socket addresses. VORN_RESOLVE can send a host to a fixed numeric address
 * and port, written as comma-separated "host=address:port" entries.
 */
#include "HostResolver.h"

#include <netdb.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The port goes in as a decimal service string with AI_NUMERICSERV, so no service lookup happens.
// Every address found is returned, and a failing lookup gives an empty list.
std::vector<Endpoint> Lookup(const char* node, std::uint16_t port, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    std::vector<Endpoint> endpoints;
    if (getaddrinfo(node, service.c_str(), &hints, &found) != 0)
        return endpoints;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        Endpoint endpoint;
        std::memcpy(&endpoint.address, entry->ai_addr, entry->ai_addrlen);
        endpoint.length = entry->ai_addrlen;
        endpoints.push_back(endpoint);
    }
    freeaddrinfo(found);
    return endpoints;
}

} // namespace

std::map<std::string, MappedAddress> ParseResolveOverrides(std::string_view text)
{
    std::map<std::string, MappedAddress> overrides;
    while (!text.empty()) {
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view entry = Trimmed(text.substr(0, comma));
        // With no comma, `comma` equals the size; the min keeps the prefix removal inside the
        // text.
        text.remove_prefix(std::min(comma + 1, text.size()));

        const std::size_t equals = entry.find('=');
        // Splitting at the last colon keeps colons inside the address. " Example.com = ::1 : 8080
        // " gives host "example.com", address "::1" and port 8080. An entry whose only colon comes
        // before '=' is skipped.
        const std::size_t colon = entry.rfind(':');
        if (equals == std::string_view::npos || colon == std::string_view::npos || colon < equals)
            continue;
        const std::string_view host = Trimmed(entry.substr(0, equals));
        const std::string_view address = Trimmed(entry.substr(equals + 1, colon - equals - 1));
        const std::string_view portText = Trimmed(entry.substr(colon + 1));
        unsigned port = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The whole port text must be digits between 1 and 65535; "80x" or "0" drops the entry.
        if (host.empty() || address.empty() || error != std::errc() || end != portText.data() + portText.size() ||
            port == 0 || port > 65535)
            continue;
        // The key is lowered so matching ignores case; emplace keeps the first entry for a
        // repeated host.
        overrides.emplace(Lower(host), MappedAddress{std::string(address), static_cast<std::uint16_t>(port)});
    }
    return overrides;
}

std::vector<Endpoint> ResolveHost(const std::string& host, std::uint16_t port)
{
    // The setting is read and parsed on each call, so a change to it applies to the next lookup.
    const char* text = std::getenv("VORN_RESOLVE");
    if (text) {
        const auto overrides = ParseResolveOverrides(text);
        const auto mapped = overrides.find(Lower(host));
        if (mapped != overrides.end())
            return Lookup(mapped->second.address.c_str(), mapped->second.port, AI_NUMERICHOST);
    }
    // AI_ADDRCONFIG returns only the address families this machine has configured.
    return Lookup(host.c_str(), port, AI_ADDRCONFIG);
}
