#include "Tunnel.h"

#include "ProgramFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace {

// As long as a MySQL connect may take: plink gathers noise from `ps` and
// `ls` before it dials, which on a busy machine alone can take seconds, and
// a tunnel given up too early is restarted from scratch.
constexpr auto kReadyLimit = std::chrono::seconds(10);
constexpr auto kReadyPoll = std::chrono::milliseconds(20);

bool IsSafeWord(const std::string& word)
{
    return !word.empty() && word.front() != '-' &&
           std::none_of(word.begin(), word.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool LoopbackPortAccepts(unsigned short port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

// A pipe already holding the password; plink reads it from the read end.
class PasswordPipe {
public:
    explicit PasswordPipe(const std::string& password)
    {
        if (pipe2(fds_, O_CLOEXEC) != 0)
            return;
        // Written before plink starts, so a plink that dies early cannot
        // leave us blocked or hit by SIGPIPE; a password fits the buffer.
        bool written = write(fds_[1], password.data(), password.size()) == static_cast<ssize_t>(password.size());
        close(fds_[1]);
        if (!written) {
            close(fds_[0]);
            fds_[0] = -1;
        }
    }
    ~PasswordPipe()
    {
        if (fds_[0] >= 0)
            close(fds_[0]);
    }
    PasswordPipe(const PasswordPipe&) = delete;
    PasswordPipe& operator=(const PasswordPipe&) = delete;

    int ReadEnd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

} // namespace

std::vector<std::string> PlinkArguments(const TunnelTarget& target, const std::string& passwordPath)
{
    return {"plink",
            "-ssh",
            "-batch",
            "-N",
            "-P",
            std::to_string(kTunnelSshPort),
            "-hostkey",
            target.hostKey,
            "-pwfile",
            passwordPath,
            "-L",
            "127.0.0.1:" + std::to_string(target.localPort) + ":127.0.0.1:" + std::to_string(target.remotePort),
            target.user + "@" + target.host};
}

bool IsSafeTunnelTarget(const TunnelTarget& target)
{
    return IsSafeWord(target.host) && IsSafeWord(target.user) && IsSafeWord(target.hostKey);
}

std::string FindPlink()
{
    std::string beside = platform::ProgramFolder() + "/plink";
    return access(beside.c_str(), X_OK) == 0 ? beside : "/usr/bin/plink";
}

CPlinkProcess::CPlinkProcess(std::string plinkPath) : plinkPath_(std::move(plinkPath)) {}

bool CPlinkProcess::Start(const TunnelTarget& target)
{
    std::lock_guard guard(lock_);
    process_.Terminate();
    // A port that already accepts belongs to someone else: plink could not
    // listen there, and the readiness check below would be fooled.
    if (!IsSafeTunnelTarget(target) || LoopbackPortAccepts(target.localPort))
        return false;
    PasswordPipe password(target.password);
    if (password.ReadEnd() < 0)
        return false;
    platform::ChildProcess::Options options;
    options.workDir = platform::ProgramFolder();
    options.passFd = password.ReadEnd();
    const std::string passwordPath = "/dev/fd/" + std::to_string(platform::ChildProcess::kPassedFd);
    if (process_.Spawn(plinkPath_, PlinkArguments(target, passwordPath), options) != 0)
        return false;

    const auto deadline = std::chrono::steady_clock::now() + kReadyLimit;
    while (process_.Running()) {
        if (LoopbackPortAccepts(target.localPort))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return true;  // still connecting: the MySQL connect will tell
        std::this_thread::sleep_for(kReadyPoll);
    }
    return false;
}

void CPlinkProcess::Stop()
{
    std::lock_guard guard(lock_);
    process_.Terminate();
}

pid_t CPlinkProcess::ProcessId() const
{
    std::lock_guard guard(lock_);
    return process_.Pid();
}

CPlinkProcess& TunnelProcess()
{
    static CPlinkProcess process;
    return process;
}

bool StartTunnel(const char* host, int remotePort, const char* user, const char* password, int localPort,
                 const char* hostKey)
{
    // Held for the whole restart: two threads restarting at once take turns
    // instead of ending each other's plink.
    static std::mutex lock;
    static TunnelTarget saved;
    static bool haveSaved = false;
    std::lock_guard guard(lock);
    if (host) {
        saved.host = host;
        saved.user = user ? user : "";
        saved.password = password ? password : "";
        saved.hostKey = hostKey ? hostKey : "";
        saved.remotePort = static_cast<unsigned short>(remotePort);
        saved.localPort = static_cast<unsigned short>(localPort);
        haveSaved = true;
    }
    return haveSaved && TunnelProcess().Start(saved);
}
