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

} // namespace

int PlinkChildren()
{
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
        size_t close = stat.rfind(')');
        if (stat.find("(plink)") == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state != "Z")
            ++count;
    }
    closedir(proc);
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

FrozenTunnel::FrozenTunnel()
{
    const pid_t plink = TunnelProcess().ProcessId();
    if (plink > 0 && kill(plink, SIGSTOP) == 0)
        pid_ = plink;
}

void FrozenTunnel::Thaw()
{
    if (pid_ > 0)
        kill(pid_, SIGCONT);
    pid_ = -1;
}

HungClose CloseWhileFrozen(FrozenTunnel& tunnel, const std::function<void()>& close)
{
    HungClose result;
    const auto start = std::chrono::steady_clock::now();
    close();
    result.took = std::chrono::steady_clock::now() - start;
    std::future<void> joined = std::async(std::launch::async, [] { closer::JoinHandedThreads(); });
    result.joinWaited = joined.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    tunnel.Thaw();
    // Only catches a hang: a thawed tunnel answers at once.
    result.joinedAfterThaw = joined.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    return result;
}
