#include "StalledNameServer.h"

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

namespace {

// Long enough that a caller that waits for the lookup is seen waiting,
// short enough that such a fault fails its test instead of hanging it.
constexpr std::chrono::seconds kLongestHang{30};

struct State {
    std::mutex mutex;
    std::condition_variable released;
    int servers = 0;
    int hanging = 0;
    unsigned releases = 0; // counts the servers gone
};

// Never destroyed: a lookup abandoned by its caller may still hang in it
// while the program exits.
State& Shared()
{
    static State* const state = new State;
    return *state;
}

int HangAndFail()
{
    State& state = Shared();
    std::unique_lock lock(state.mutex);
    if (state.servers == 0)
        return EAI_AGAIN;
    ++state.hanging;
    const unsigned releases = state.releases;
    state.released.wait_for(lock, kLongestHang, [&] { return state.releases != releases; });
    --state.hanging;
    return EAI_AGAIN;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                                  const addrinfo* hints, addrinfo** result)
{
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && std::string_view(node) == StalledNameServer::kHost)
        return HangAndFail();
    return next(node, service, hints, result);
}

StalledNameServer::StalledNameServer()
{
    const std::lock_guard lock(Shared().mutex);
    ++Shared().servers;
}

StalledNameServer::~StalledNameServer()
{
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    --state.servers;
    ++state.releases;
    state.released.notify_all();
}

int StalledNameServer::Hanging() const
{
    const std::lock_guard lock(Shared().mutex);
    return Shared().hanging;
}
