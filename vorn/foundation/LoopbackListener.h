#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

// Who listens on a local TCP port, read from the kernel's socket tables
// (/proc/net/tcp and tcp6) and a process's descriptors. The tunnel uses it
// so that no password goes to a listener that is not its own plink: any
// local user can listen on a free loopback port.

// The inodes of the listening sockets that take connections made to
// 127.0.0.1:port: bound to 127.0.0.1 or to any address, over IPv4 or IPv6.
std::vector<unsigned long> LoopbackListeners(unsigned short port);

// The same from the text of one table; `ipv6` for tcp6's address form.
std::vector<unsigned long> LoopbackListenersIn(std::string_view table, bool ipv6, unsigned short port);

// True when process `pid` holds the socket with this inode.
bool ProcessHoldsSocket(pid_t pid, unsigned long inode);

enum class PortListener {
    None,   // nobody listens
    Owner,  // only the given process
    Other,  // someone else (too)
};

// Who listens on 127.0.0.1:port, with `owner` the process that should;
// -1 for none.
PortListener WhoListens(unsigned short port, pid_t owner);
