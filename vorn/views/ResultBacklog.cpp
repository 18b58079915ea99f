/*
 * Keeps the waiting results in a deque and copies its size into the pending counter after every
 * change, so other threads read the count that Add, PopFront or Clear left.
 */
#include "ResultBacklog.h"

#include "CodePage.h"
#include "EnumPtr.h"

#include <algorithm>

void UnstoredResult::UrlsReleaser::operator()(IEnumPtr* rows) const
{
    rows->Release();
}

void ResultBacklog::Add(UnstoredResult result)
{
    // Linear search by wordid. A repeat overwrites the waiting entry in place, keeping its queue
    // position, so the size does not grow.
    const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                   [&](const UnstoredResult& waiting) { return waiting.wordid == result.wordid; });
    if (same == waiting_.end())
        waiting_.push_back(std::move(result));
    else
        *same = std::move(result);
    pending_.SetWaiting(waiting_.size());
}

void ResultBacklog::PopFront()
{
    waiting_.pop_front();
    pending_.SetWaiting(waiting_.size());
}

void ResultBacklog::Clear()
{
    waiting_.clear();
    pending_.SetWaiting(0);
}

std::string ResultBacklog::Names() const
{
    static const std::string separator = codepage::WideToAnsi(L"、");
    std::string names;
    for (const UnstoredResult& waiting : waiting_)
        names.append(names.empty() ? "" : separator).append(waiting.name);
    return names;
}
