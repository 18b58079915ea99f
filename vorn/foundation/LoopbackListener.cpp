/*
 * Finds who listens on a local TCP port by reading the kernel's socket tables and one process's
 * descriptor links. LoopbackListenersIn parses one table's text and keeps the inodes of listening
 * sockets on the port whose local address takes loopback connections. LoopbackListeners joins the
 * tcp and tcp6 results. ProcessHoldsSocket looks for a socket:[inode] link among a process's
 * descriptors. WhoListens gives None for no listener, Owner only when the owner holds every
 * listener found, and Other otherwise.
 */
#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The st column prints the socket state in hex, and 0A is the listening state.
constexpr std::string_view kListenState = "0A";

std::string ReadAll(const char* path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ParseHex(std::string_view text, uint32_t& value)
{
    // The whole text must be hex and must fit in 32 bits, so "1F90" gives 8080 while "1F9G" or an
    // overflowing value fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

// The kernel prints an address as 32-bit words, each the host-order value
// of the word's bytes in memory; copying the values back gives the bytes.
bool ParseAddress(std::string_view hex, unsigned char* bytes, size_t size)
{
    if (hex.size() != size * 2)
        return false;
    for (size_t word = 0; word < size / 4; ++word) {
        uint32_t value = 0;
        if (!ParseHex(hex.substr(word * 8, 8), value))
            return false;
        std::memcpy(bytes + word * 4, &value, 4);
    }
    return true;
}

// Addresses whose listeners take connections to 127.0.0.1.
bool ReachesLoopback(std::string_view hex, bool ipv6)
{
    if (!ipv6) {
        in_addr address{};
        if (!ParseAddress(hex, reinterpret_cast<unsigned char*>(&address), sizeof address))
            return false;
        return address.s_addr == htonl(INADDR_LOOPBACK) || address.s_addr == htonl(INADDR_ANY);
    }
    in6_addr address{};
    if (!ParseAddress(hex, address.s6_addr, sizeof address.s6_addr))
        return false;
    // A socket on :: takes IPv4 too unless it is IPv6-only, which the table
    // does not tell: it counts.
    in6_addr mappedLoopback{};
    mappedLoopback.s6_addr[10] = mappedLoopback.s6_addr[11] = 0xFF;
    mappedLoopback.s6_addr[12] = 127;
    mappedLoopback.s6_addr[15] = 1;
    in6_addr mappedAny{};
    mappedAny.s6_addr[10] = mappedAny.s6_addr[11] = 0xFF;
    return IN6_ARE_ADDR_EQUAL(&address, &in6addr_any) || IN6_ARE_ADDR_EQUAL(&address, &mappedLoopback) ||
           IN6_ARE_ADDR_EQUAL(&address, &mappedAny);
}

} // namespace

std::vector<unsigned long> LoopbackListenersIn(std::string_view table, bool ipv6, unsigned short port)
{
    std::vector<unsigned long> inodes;
    std::istringstream lines{std::string(table)};
    std::string line;
    // A missing table reads as empty text, so the loop below never runs and no inode is found.
    std::getline(lines, line);  // the column titles
    while (std::getline(lines, line)) {
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        // A row that lacks any of these fields is skipped rather than failing the whole table.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        const size_t colon = local.find(':');
        uint32_t localPort = 0;
        // The local field looks like "0100007F:1F90": the address before the colon, the port in
        // hex after it.
        if (state != kListenState || colon == std::string::npos ||
            !ParseHex(std::string_view(local).substr(colon + 1), localPort) || localPort != port)
            continue;
        if (ReachesLoopback(std::string_view(local).substr(0, colon), ipv6))
            inodes.push_back(inode);
    }
    return inodes;
}

std::vector<unsigned long> LoopbackListeners(unsigned short port)
{
    std::vector<unsigned long> inodes = LoopbackListenersIn(ReadAll("/proc/net/tcp"), false, port);
    for (unsigned long inode : LoopbackListenersIn(ReadAll("/proc/net/tcp6"), true, port))
        inodes.push_back(inode);
    return inodes;
}

bool ProcessHoldsSocket(pid_t pid, unsigned long inode)
{
    // This also covers -1, the "no owner" value, so with no owner every listener counts as someone
    // else's.
    if (pid <= 0)
        return false;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* descriptors = opendir(folder.c_str());
    // An unreadable descriptor folder (a process gone or not ours) counts as not holding the
    // socket.
    if (!descriptors)
        return false;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    bool held = false;
    while (dirent* entry = readdir(descriptors)) {
        char target[64];
        const std::string path = folder + "/" + entry->d_name;
        // readlink adds no terminating zero, so only `size` bytes are compared. It fails on "."
        // and "..", which are then skipped.
        const ssize_t size = readlink(path.c_str(), target, sizeof target);
        if (size > 0 && std::string_view(target, static_cast<size_t>(size)) == wanted) {
            held = true;
            break;
        }
    }
    closedir(descriptors);
    return held;
}

PortListener WhoListens(unsigned short port, pid_t owner)
{
    const std::vector<unsigned long> inodes = LoopbackListeners(port);
    if (inodes.empty())
        return PortListener::None;
    // The list is not empty here, so Owner requires at least one listener and all of them held by
    // `owner`.
    const bool allOwned =
        std::all_of(inodes.begin(), inodes.end(), [&](unsigned long inode) { return ProcessHoldsSocket(owner, inode); });
    return allOwned ? PortListener::Owner : PortListener::Other;
}
