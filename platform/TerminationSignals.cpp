#include "TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_writeEnd = -1;

void OnTerminationSignal(int sig)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    (void)!write(g_writeEnd, &number, 1);  // a full pipe already holds a request to end
    errno = saved;
}

} // namespace

int CatchTerminationSignals()
{
    static std::once_flag made;
    static int readEnd = -1;
    std::call_once(made, [] {
        int ends[2];
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        readEnd = ends[0];
        g_writeEnd = ends[1];
    });
    if (readEnd < 0)
        return -1;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kTerminationSignals)
        sigaction(sig, &action, nullptr);
    return readEnd;
}

} // namespace platform
