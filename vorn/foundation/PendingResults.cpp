/*
 * Keeps a process-wide registry of every live PendingResults object, added by its constructor and
 * removed by its destructor under one mutex. StillToStore can then walk the registry from any
 * thread and report each category that still has queued or waiting results. The same mutex guards
 * the category names, while the counters are atomics.
 */
#include "PendingResults.h"

#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    std::vector<PendingResults*> counted;

    static Registry& Instance()
    {
        // A function-local static is constructed once, on first use, and that construction is
        // thread-safe.
        static Registry registry;
        return registry;
    }
};

} // namespace

PendingResults::PendingResults()
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    registry.counted.push_back(this);
}

PendingResults::~PendingResults()
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    std::erase(registry.counted, this);
}

void PendingResults::SetCategory(std::string name)
{
    // This takes the registry's mutex rather than a lock of its own, because StillToStore reads
    // category_ while holding that mutex.
    std::lock_guard guard(Registry::Instance().lock);
    category_ = std::move(name);
}

std::vector<PendingResults::Count> PendingResults::StillToStore()
{
    Registry& registry = Registry::Instance();
    std::lock_guard guard(registry.lock);
    std::vector<Count> counts;
    for (const PendingResults* pending : registry.counted)
        if (const std::size_t results = pending->queued_ + pending->waiting_; results > 0)
            counts.push_back({pending->category_, results});
    return counts;
}
