#include "TunnelFaults.h"

#include "LoopbackListener.h"
#include "ThreadCloser.h"
#include "Tunnel.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds this process's own plink stopped (SIGSTOP), so that whatever goes
// through the tunnel hangs, until Thaw or the end of the object. The stack's
// servers are not touched.
class FrozenTunnel {
public:
    FrozenTunnel()
    {
        const pid_t plink = TunnelProcess().ProcessId();
        if (plink > 0 && kill(plink, SIGSTOP) == 0)
            pid_ = plink;
    }
    ~FrozenTunnel() { Thaw(); }
    FrozenTunnel(const FrozenTunnel&) = delete;
    FrozenTunnel& operator=(const FrozenTunnel&) = delete;

    bool Frozen() const { return pid_ > 0; }
    void Thaw()
    {
        if (pid_ > 0)
            kill(pid_, SIGCONT);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

} // namespace

namespace {

// Hands the name (in parentheses, as /proc writes it) and the state of every
// child of this process to `seen`.
template <class Seen>
void ForEachChild(Seen seen)
{
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
        const size_t open = stat.find(" (");
        const size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid())
            seen(stat.substr(open + 1, close - open), state);
    }
    closedir(proc);
}

} // namespace

int PlinkChildren()
{
    int count = 0;
    ForEachChild([&](const std::string& name, const std::string& state) { count += name == "(plink)" && state != "Z"; });
    return count;
}

int ZombieChildren()
{
    int count = 0;
    ForEachChild([&](const std::string&, const std::string& state) { count += state == "Z"; });
    return count;
}

ForeignListener::ForeignListener(unsigned short port, ClearTextAsk ask) : port_(port)
{
    const std::vector<std::string> argv = {"fake_mysql_listener", std::to_string(port), folder_ / "received",
                                           ask == ClearTextAsk::InGreeting ? "greeting" : "switch"};
    if (process_.Spawn(VORN_FAKE_MYSQL_LISTENER, argv, {}) != 0)
        throw std::runtime_error("fake_mysql_listener did not start");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (LoopbackListeners(port).empty()) {
        if (!process_.Running() || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("fake_mysql_listener does not listen on " + std::to_string(port));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ForeignListener::Received() const
{
    return ReadFile(folder_ / "received");
}

::testing::AssertionResult GoesAtOnceAndIsJoinedLater(const std::function<void()>& open,
                                                      const std::function<void()>& close)
{
    using namespace std::chrono;
    FrozenTunnel tunnel;
    if (!tunnel.Frozen())
        return ::testing::AssertionFailure() << "no plink of this process to freeze";
    open();
    const auto start = steady_clock::now();
    close();
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
    std::future<void> joined = std::async(std::launch::async, [] { closer::JoinHandedThreads(); });
    const bool stillWaiting = joined.wait_for(milliseconds(200)) == std::future_status::timeout;
    tunnel.Thaw();
    // Only catches a hang: a thawed tunnel answers at once.
    const bool joinedAfterThaw = joined.wait_for(seconds(60)) == std::future_status::ready;
    // Not a speed figure: a close that waited for the hanging work would
    // end only with that work's own time-out (10 s at the least), so this
    // bound stays clear of a loaded machine's scheduling delays.
    if (took >= seconds(5))
        return ::testing::AssertionFailure() << "the close waited " << took.count() << " ms";
    if (!stillWaiting)
        return ::testing::AssertionFailure() << "nothing was left waiting for the closer thread";
    if (!joinedAfterThaw)
        return ::testing::AssertionFailure() << "the closer thread did not join after the thaw";
    return ::testing::AssertionSuccess();
}
