#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Where a host name connects to. VORN_RESOLVE maps names to an address and
// port before DNS ("host=address:port" entries separated by commas), so tests
// and a closed network can serve real host names from loopback; every page
// the worker libraries fetch is looked up here.
struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
};

struct MappedAddress {
    std::string address;
    std::uint16_t port = 0;
};

// Host names (lower case) to their mapping; malformed entries are skipped.
std::map<std::string, MappedAddress> ParseResolveOverrides(std::string_view text);

// The addresses to try in order: the VORN_RESOLVE mapping of the host (its
// port replaces `port`), else what DNS gives for the host. Empty when
// neither knows it.
std::vector<Endpoint> ResolveHost(const std::string& host, std::uint16_t port);
