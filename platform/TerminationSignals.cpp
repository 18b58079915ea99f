#include "TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Read by the handler: written before the handlers are armed, or atomic
// (lock-free, so safe in a handler: two threads may each take one of two
// signals that come at once).
int g_firstWriteEnd = -1;
std::atomic<int> g_repeatWriteEnd{-1};
std::atomic<bool> g_seen[NSIG] = {};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// A pipe of signal numbers: its read end, and its write end in `writeEnd`.
int MakePipe(int& writeEnd)
{
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return -1;
    writeEnd = ends[1];
    return ends[0];
}

void OnTerminationSignal(int sig)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    if (!g_seen[sig].exchange(true)) {
        (void)!write(g_firstWriteEnd, &number, 1);  // a full pipe already holds a request to end
    } else if (const int repeats = g_repeatWriteEnd; repeats >= 0) {
        (void)!write(repeats, &number, 1);
    } else {
        signal(sig, SIG_DFL);
        raise(sig);
    }
    errno = saved;
}

} // namespace

int CatchTerminationSignals()
{
    static std::once_flag made;
    static int readEnd = -1;
    std::call_once(made, [] { readEnd = MakePipe(g_firstWriteEnd); });
    if (readEnd < 0)
        return -1;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : kTerminationSignals) {
        g_seen[sig] = false;
        sigaction(sig, &action, nullptr);
    }
    return readEnd;
}

int TakeOverRepeatedSignals()
{
    static std::once_flag made;
    static int readEnd = -1;
    std::call_once(made, [] {
        int writeEnd = -1;
        readEnd = MakePipe(writeEnd);
        g_repeatWriteEnd = writeEnd;
    });
    return readEnd;
}

} // namespace platform
