#include "Tunnel.h"

#include "ProgramFolder.h"
#include "Session.h"

#include <fcntl.h>
#include <sys/mman.h>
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
// A server counts each restart as a login, and too many in a row lock the
// account out: restarts for failed connections come this far apart at
// first, twice as far after each that did not mend the tunnel, and never
// further apart than the longest spacing. After a quiet spell as long as
// two of those the spacing starts again from the first.
constexpr auto kFirstRestartSpacing = std::chrono::seconds(5);
constexpr auto kLongestRestartSpacing = std::chrono::minutes(1);
// Enough of plink's error output to find why it ended.
constexpr size_t kErrorsKept = 16 * 1024;

bool IsSafeWord(const std::string& word)
{
    return !word.empty() && word.front() != '-' &&
           std::none_of(word.begin(), word.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// A pipe already holding the password; plink reads it from the read end.
class PasswordPipe {
public:
    explicit PasswordPipe(const std::string& password)
    {
        if (pipe2(fds_, O_CLOEXEC) != 0)
            return;
        // Written before plink starts, so a plink that dies early cannot
        // leave us blocked or hit by SIGPIPE. Without waiting: a password
        // longer than the pipe holds is refused, never waited for.
        fits_ = fcntl(fds_[1], F_SETFL, O_NONBLOCK) == 0 &&
                write(fds_[1], password.data(), password.size()) == static_cast<ssize_t>(password.size());
        close(fds_[1]);
    }
    ~PasswordPipe()
    {
        if (fds_[0] >= 0)
            close(fds_[0]);
    }
    PasswordPipe(const PasswordPipe&) = delete;
    PasswordPipe& operator=(const PasswordPipe&) = delete;

    int ReadEnd() const { return fds_[0]; }
    bool Fits() const { return fits_; }

private:
    int fds_[2] = {-1, -1};
    bool fits_ = false;
};

std::string ReadErrors(int file)
{
    std::string text(kErrorsKept, '\0');
    const ssize_t size = file >= 0 ? pread(file, text.data(), text.size(), 0) : -1;
    text.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return text;
}

} // namespace

bool IsRefusal(TunnelStart outcome)
{
    return outcome == TunnelStart::HostKeyRefused || outcome == TunnelStart::PortTaken ||
           outcome == TunnelStart::TargetRefused;
}

std::wstring TunnelRefusalText(TunnelStart outcome, unsigned short localPort)
{
    switch (outcome) {
    case TunnelStart::HostKeyRefused:
        return L"无法验证服务器的身份（主机密钥不符），已停止连接。";
    case TunnelStart::PortTaken:
        return L"本机端口 127.0.0.1:" + std::to_wstring(localPort) +
               L" 正被其他程序监听，为保护密码已停止连接。请稍后重新登录。";
    case TunnelStart::TargetRefused:
        return L"服务器连接信息无效（SSH 主机、用户名、主机密钥或密码不可用），已停止连接。";
    default:
        return L"";
    }
}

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

bool IsHostKeyRefusal(std::string_view plinkErrors)
{
    // plink ends with "FATAL ERROR: Host key not in manually configured
    // list" for a key other than the pinned one, and "FATAL ERROR: Cannot
    // confirm a host key in batch mode" when it has none to compare with.
    const std::string errors = LowerCase(plinkErrors);
    for (size_t at = errors.find("fatal error:"); at != std::string::npos; at = errors.find("fatal error:", at + 1)) {
        const size_t end = errors.find('\n', at);
        if (errors.substr(at, end == std::string::npos ? end : end - at).find("host key") != std::string::npos)
            return true;
    }
    return false;
}

std::string FindPlink()
{
    std::string beside = platform::ProgramFolder() + "/plink";
    return access(beside.c_str(), X_OK) == 0 ? beside : "/usr/bin/plink";
}

CPlinkProcess::CPlinkProcess(std::string plinkPath) : plinkPath_(std::move(plinkPath)) {}

CPlinkProcess::~CPlinkProcess()
{
    Stop();
}

TunnelStart CPlinkProcess::Start(const TunnelTarget& target)
{
    std::lock_guard guard(lock_);
    process_.Terminate();
    if (errors_ >= 0)
        close(errors_);
    errors_ = -1;
    if (!IsSafeTunnelTarget(target))
        return TunnelStart::TargetRefused;
    // Our own plink has just ended: a listener now is someone else's.
    if (WhoListens(target.localPort, -1) != PortListener::None)
        return TunnelStart::PortTaken;
    PasswordPipe password(target.password);
    if (password.ReadEnd() < 0)
        return TunnelStart::Failed;
    if (!password.Fits())
        return TunnelStart::TargetRefused;
    // A memory file rather than a pipe: plink never blocks on it, however
    // much it writes in a long session, and nobody has to drain it.
    errors_ = memfd_create("plink-errors", MFD_CLOEXEC);
    platform::ChildProcess::Options options;
    options.workDir = platform::ProgramFolder();
    options.passFd = password.ReadEnd();
    options.errorFd = errors_;
    const std::string passwordPath = "/dev/fd/" + std::to_string(platform::ChildProcess::kPassedFd);
    if (process_.Spawn(plinkPath_, PlinkArguments(target, passwordPath), options) != 0)
        return TunnelStart::Failed;
    return AwaitListening(target.localPort);
}

TunnelStart CPlinkProcess::AwaitListening(unsigned short localPort)
{
    const auto deadline = std::chrono::steady_clock::now() + kReadyLimit;
    while (process_.Running()) {
        switch (WhoListens(localPort, process_.Pid())) {
        case PortListener::Owner:
            return TunnelStart::Running;
        case PortListener::Other:
            process_.Terminate();
            return TunnelStart::PortTaken;
        case PortListener::None:
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return TunnelStart::Running;
        std::this_thread::sleep_for(kReadyPoll);
    }
    return IsHostKeyRefusal(ReadErrors(errors_)) ? TunnelStart::HostKeyRefused : TunnelStart::Failed;
}

void CPlinkProcess::Stop()
{
    std::lock_guard guard(lock_);
    process_.Terminate();
    if (errors_ >= 0)
        close(errors_);
    errors_ = -1;
}

pid_t CPlinkProcess::ProcessId() const
{
    std::lock_guard guard(lock_);
    return process_.Pid();
}

bool CPlinkProcess::Running()
{
    std::lock_guard guard(lock_);
    return process_.Running();
}

PortListener CPlinkProcess::Listener(unsigned short localPort)
{
    std::lock_guard guard(lock_);
    return WhoListens(localPort, process_.Running() ? process_.Pid() : -1);
}

CPlinkProcess& TunnelProcess()
{
    static CPlinkProcess process;
    return process;
}

CTunnelSession::CTunnelSession(CPlinkProcess& process, ClockReading now) : process_(process), now_(std::move(now)) {}

TunnelStart CTunnelSession::Open(const TunnelTarget& target)
{
    std::lock_guard guard(lock_);
    saved_ = target;
    savedRefused_.reset();
    lastRestart_.reset();
    return StartSaved();
}

unsigned CTunnelSession::Generation() const
{
    std::lock_guard guard(lock_);
    return generation_;
}

ITunnelLink::State CTunnelSession::Inspect(unsigned short localPort)
{
    // Under the lock, so that no restart replaces the plink while its
    // listener is being checked (and a check waits for a restart running).
    std::lock_guard guard(lock_);
    return {generation_, process_.Listener(localPort)};
}

TunnelStart CTunnelSession::Restart(unsigned failedGeneration)
{
    std::lock_guard guard(lock_);
    if (!saved_)
        return TunnelStart::Failed;
    if (failedGeneration != generation_ && process_.Running())
        return TunnelStart::Running;
    if (savedRefused_)
        return *savedRefused_;
    const Clock::time_point now = now_();
    if (lastRestart_ && now < *lastRestart_ + restartSpacing_)
        return TunnelStart::Deferred;
    const bool quietSince = !lastRestart_ || now - *lastRestart_ >= 2 * kLongestRestartSpacing;
    restartSpacing_ = quietSince ? Clock::duration(kFirstRestartSpacing)
                                 : std::min<Clock::duration>(2 * restartSpacing_, kLongestRestartSpacing);
    const TunnelStart outcome = StartSaved();
    // Counted from its end: a slow start does not eat into the spacing.
    lastRestart_ = now_();
    return outcome;
}

TunnelStart CTunnelSession::Reopen()
{
    std::lock_guard guard(lock_);
    if (!saved_)
        return TunnelStart::Failed;
    if (savedRefused_)
        return *savedRefused_;
    return StartSaved();
}

TunnelStart CTunnelSession::StartSaved()
{
    ++generation_;
    const TunnelStart outcome = process_.Start(*saved_);
    if (outcome == TunnelStart::HostKeyRefused || outcome == TunnelStart::TargetRefused)
        savedRefused_ = outcome;
    return outcome;
}

CTunnelSession& SessionTunnel()
{
    static CTunnelSession session(TunnelProcess());
    return session;
}

unsigned short ChooseTunnelPort(CPlinkProcess& process)
{
    for (int looked = 1; looked < kTunnelPortChoices && process.Listener(GetTunnelPort()) == PortListener::Other;
         ++looked)
        NextTunnelPort();
    return GetTunnelPort();
}

bool StartTunnel(const char* host, int remotePort, const char* user, const char* password, int localPort,
                 const char* hostKey)
{
    CTunnelSession& tunnel = SessionTunnel();
    if (!host)
        return tunnel.Reopen() == TunnelStart::Running;
    TunnelTarget target;
    target.host = host;
    target.user = user ? user : "";
    target.password = password ? password : "";
    target.hostKey = hostKey ? hostKey : "";
    target.remotePort = static_cast<unsigned short>(remotePort);
    target.localPort = static_cast<unsigned short>(localPort);
    return tunnel.Open(target) == TunnelStart::Running;
}
