#include "TunnelPorts.h"

#include "Session.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The tunnel port moves on in steps of 8 from 9999, so every port it can
// take lies on that grid. The blocks lie between 20007 and 32767, below the
// kernel's ephemeral range, where outgoing connections would take ports.
constexpr unsigned kStep = 8;
constexpr unsigned kSpotsPerBlock = 16;
constexpr unsigned kBlockPorts = kStep * kSpotsPerBlock;
constexpr unsigned kFirstPort = 20007;
constexpr unsigned kBlockCount = (32767 - kFirstPort) / kBlockPorts;
static_assert(kFirstPort % kStep == 9999 % kStep, "the blocks lie on the tunnel port's grid");

// A block is held by binding an abstract local socket named after it: the
// kernel lets one socket have a name at a time and frees the name when the
// process ends, however it ends.
bool Hold(unsigned block)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const std::string name = "vorn-test-tunnel-ports-" + std::to_string(block);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] == 0: abstract
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return true;  // the socket stays open while the process lives
    const int error = errno;
    close(fd);
    if (error != EADDRINUSE)
        throw std::runtime_error("binding " + name + ": " + std::strerror(error));
    return false;
}

unsigned short OwnBlockFirstPort()
{
    static const unsigned short first = [] {
        const unsigned start = static_cast<unsigned>(getpid()) % kBlockCount;
        for (unsigned i = 0; i < kBlockCount; ++i) {
            const unsigned block = (start + i) % kBlockCount;
            if (Hold(block))
                return static_cast<unsigned short>(kFirstPort + block * kBlockPorts);
        }
        throw std::runtime_error("every block of tunnel ports is held by another test process");
    }();
    return first;
}

} // namespace

void MoveTunnelPortToOwnBlock()
{
    const unsigned short first = OwnBlockFirstPort();
    // The port is 16 bits wide and wraps, so this reaches `first` from above too.
    for (unsigned steps = static_cast<unsigned short>(first - GetTunnelPort()) / kStep; steps > 0; --steps)
        NextTunnelPort();
}
