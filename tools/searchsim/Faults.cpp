/*
 * Scripted faults and per-key hit counts, each kept in a map guarded by its own mutex so
 * connections can set, take and count concurrently. Patterns pass through KeyPattern before they
 * are stored or matched.
 */
#include "Faults.h"

#include "Url.h"

namespace searchsim {

void FaultTable::Set(std::string_view urlPattern, Fault fault)
{
    std::lock_guard lock(mutex_);
    // Setting a pattern again replaces its entry and restarts its remaining count at times.
    entries_[KeyPattern(urlPattern)] = Entry{fault, fault.times};
}

void FaultTable::Clear(std::string_view urlPattern)
{
    std::lock_guard lock(mutex_);
    entries_.erase(KeyPattern(urlPattern));
}

Fault FaultTable::Take(const std::string& requestKey)
{
    std::lock_guard lock(mutex_);
    Entry* best = nullptr;
    size_t bestLength = 0;
    for (auto& [pattern, entry] : entries_) {
        if (entry.left == 0 || !PatternMatches(pattern, requestKey))
            continue;
        // An exact key is longer than any pattern that ends in '*' before it.
        const size_t length = pattern.back() == '*' ? pattern.size() - 1 : pattern.size() + 1;
        if (!best || length > bestLength) {
            best = &entry;
            bestLength = length;
        }
    }
    if (!best)
        return Fault{};
    // kEveryRequest (-1) is never decremented, so that fault applies to every request.
    if (best->left > 0)
        --best->left;
    return best->fault;
}

void HitCounter::Count(const std::string& requestKey)
{
    std::lock_guard lock(mutex_);
    ++hits_[requestKey];
    ++total_;
}

int HitCounter::Hits(std::string_view urlPattern) const
{
    const std::string pattern = KeyPattern(urlPattern);
    std::lock_guard lock(mutex_);
    int sum = 0;
    // Sums the hits of every recorded key the pattern matches.
    for (const auto& [key, count] : hits_)
        if (PatternMatches(pattern, key))
            sum += count;
    return sum;
}

int HitCounter::Total() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

} // namespace searchsim
