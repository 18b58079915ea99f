#pragma once

#include "ChildProcess.h"
#include "TunnelLink.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

// True when plink's error output says it would not trust the server's host
// key (not the pinned one, or none it could confirm).
bool IsHostKeyRefusal(std::string_view plinkErrors);

// plink beside the program, else Debian's /usr/bin/plink.
std::string FindPlink();

// Holder of one tunnel process.
class CPlinkProcess {
public:
    explicit CPlinkProcess(std::string plinkPath = FindPlink());
    ~CPlinkProcess();
    CPlinkProcess(const CPlinkProcess&) = delete;
    CPlinkProcess& operator=(const CPlinkProcess&) = delete;

    // Ends the running plink (if any), starts a new one for `target` and
    // waits until it listens on the local port, ends, or 10 s have
    // passed (Running then: the connect will tell).
    TunnelStart Start(const TunnelTarget& target);

    // Ends and reaps the running plink.
    void Stop();

    // The running plink's process id; -1 when none.
    pid_t ProcessId() const;

    bool Running();

    // Who listens on `localPort`: this plink (Owner), nobody, or another.
    PortListener Listener(unsigned short localPort);

private:
    TunnelStart AwaitListening(unsigned short localPort);

    mutable std::mutex lock_;
    std::string plinkPath_;
    platform::ChildProcess process_;
    int errors_ = -1;  // a memory file holding plink's error output
};

// The program's tunnel holder. The program stops it at exit; a plink still
// running then is ended with the process anyway.
CPlinkProcess& TunnelProcess();

// The session's tunnel: started by the sign-in with its values, restarted
// with them when a connection fails. Every start is a new generation. A
// connection that fails names the generation it went through, so when many
// threads fail at once one of them restarts the tunnel and the others wait
// for that restart and connect through the new plink, instead of each one
// ending the plink another has just started.
class CTunnelSession final : public ITunnelLink {
public:
    using Clock = std::chrono::steady_clock;
    // Where the spacing of restarts reads the time.
    using ClockReading = std::function<Clock::time_point()>;

    explicit CTunnelSession(CPlinkProcess& process, ClockReading now = Clock::now);

    // Saves the values and starts the tunnel with them.
    TunnelStart Open(const TunnelTarget& target);
    unsigned Generation() const;

    State Inspect(unsigned short localPort) override;
    // A refusal of the saved values themselves (host key, a bad value) is
    // kept and given again without a new start, until Open saves others.
    TunnelStart Restart(unsigned failedGeneration) override;
    // Starts the tunnel again with the saved values now, whenever the last
    // start was.
    TunnelStart Reopen();

private:
    TunnelStart StartSaved();

    mutable std::mutex lock_;
    CPlinkProcess& process_;
    ClockReading now_;
    std::optional<TunnelTarget> saved_;
    std::optional<TunnelStart> savedRefused_;
    unsigned generation_ = 0;
    // When the last restart for a failed connection ended, and how long the
    // next one waits after it.
    std::optional<Clock::time_point> lastRestart_;
    Clock::duration restartSpacing_{};
};

CTunnelSession& SessionTunnel();

// How many ports a sign-in looks at before its first attempt.
inline constexpr int kTunnelPortChoices = 8;

// Before a sign-in's first attempt: moves the session's tunnel port on along
// its grid (NextTunnelPort) past ports another program listens on (the
// tunnel of a second instance of the program, say), looking at
// kTunnelPortChoices ports at most. A port that `process` (the program's own
// plink) holds counts as free. Returns the port chosen; a port taken after
// this is still refused when the tunnel starts.
unsigned short ChooseTunnelPort(CPlinkProcess& process);

// Starts the session's tunnel with these values and saves them. With a null
// host it restarts the tunnel with the values saved by the last call that
// had a host (false when there is none). True when plink runs.
bool StartTunnel(const char* host, int remotePort, const char* user, const char* password, int localPort,
                 const char* hostKey);
