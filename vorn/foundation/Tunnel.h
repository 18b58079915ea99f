#pragma once

#include "ChildProcess.h"

#include <mutex>
#include <string>
#include <vector>

// The SSH tunnel to the organisation's server: Debian's plink forwards
// 127.0.0.1:<local port> here to 127.0.0.1:<remote port> as the server sees
// it. The server's host key is pinned (never learnt on first use), and the
// password reaches plink through a pipe, never through its arguments, the
// environment or a log.

// The SSH port the tunnel always dials on the server.
inline constexpr unsigned short kTunnelSshPort = 9999;

// What a tunnel needs. `hostKey` is the server's host-key fingerprint as
// plink's -hostkey takes it (for example "SHA256:…").
struct TunnelTarget {
    std::string host;
    std::string user;
    std::string password;
    std::string hostKey;
    unsigned short remotePort = 0;
    unsigned short localPort = 0;
};

// plink's argument vector (argv[0] included) for `target`, with the password
// read from `passwordPath`.
std::vector<std::string> PlinkArguments(const TunnelTarget& target, const std::string& passwordPath);

// A host, user or host key that is empty, begins with '-' (plink would take
// it as an option) or holds white space is refused.
bool IsSafeTunnelTarget(const TunnelTarget& target);

// plink beside the program, else Debian's /usr/bin/plink.
std::string FindPlink();

// Holder of the one tunnel process.
class CPlinkProcess {
public:
    explicit CPlinkProcess(std::string plinkPath = FindPlink());

    // Ends the running plink (if any), starts a new one for `target` and
    // waits until its local port accepts, plink ends, or 10 s have passed.
    // False when the target is refused, the local port is taken, plink cannot
    // be started, or it ended before the port opened (a wrong host key or
    // password, for example).
    bool Start(const TunnelTarget& target);

    // Ends and reaps the running plink.
    void Stop();

    // The running plink's process id; -1 when none.
    pid_t ProcessId() const;

private:
    mutable std::mutex lock_;
    std::string plinkPath_;
    platform::ChildProcess process_;
};

// The program's tunnel holder. The program stops it at exit; a plink still
// running then is ended with the process anyway.
CPlinkProcess& TunnelProcess();

// Starts the tunnel with these values and saves them. With a null host it
// restarts the tunnel with the values saved by the last call that had a host
// (false when there is none). Concurrent calls are serialised.
bool StartTunnel(const char* host, int remotePort, const char* user, const char* password, int localPort,
                 const char* hostKey);
