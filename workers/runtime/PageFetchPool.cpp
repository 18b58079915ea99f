/*
 * Keeps one heap-held record per page. StartFirst fills the allowed number of slots, and after
 * each fetch the owner calls EndFetch and then StartNext, which always picks the first record
 * neither done nor running, so a failed page is retried before later ones.
 */
#include "PageFetchPool.h"

#include "TickCount.h"

#include <algorithm>

CPageFetchPool::CPageFetchPool(int fetchesAtOnce, int failuresToGiveUp, DWORD staleMs)
    : fetchesAtOnce_(fetchesAtOnce), failuresToGiveUp_(failuresToGiveUp), staleMs_(staleMs)
{
}

void CPageFetchPool::Reset(std::size_t count)
{
    EndAll();
    // Records are held through unique_ptr because their atomics cannot be moved, so each record
    // stays at one address while its thread runs.
    records_.clear();
    for (std::size_t i = 0; i < count; ++i)
        records_.push_back(std::make_unique<Record>());
}

bool CPageFetchPool::StartFirst(IRunable* body)
{
    bool started = false;
    for (int i = 0; i < fetchesAtOnce_ && StartNext(body); ++i)
        started = true;
    return started;
}

bool CPageFetchPool::StartNext(IRunable* body)
{
    // Loops past records that could not be started until one starts or none is left.
    for (;;) {
        const auto next = std::find_if(records_.begin(), records_.end(),
                                       [](const auto& record) { return !record->done && !record->runner.HasRunner(); });
        if (next == records_.end())
            return false;
        Record& record = **next;
        record.http = CreateHttpComponent();
        if (record.http && record.runner.Start(body, static_cast<int>(next - records_.begin())))
            return true;
        Release(record); // no client or thread to be had: the page cannot be read
        record.done = 1;
    }
}

bool CPageFetchPool::EndFetch(int index)
{
    Record& record = (*this)[index];
    Release(record);
    // Example with failuresToGiveUp_ 3: the first two failed ends return false and leave the page
    // to be picked again, and the third sets done and returns true. A page already done (read, or
    // given up) counts nothing.
    if (record.done || ++record.failures < failuresToGiveUp_)
        return false;
    record.done = 1;
    return true;
}

bool CPageFetchPool::AllDone() const
{
    return std::all_of(records_.begin(), records_.end(), [](const auto& record) { return record->done.load() != 0; });
}

void CPageFetchPool::ProdStaleFetches()
{
    const DWORD now = platform::GetTickCount();
    for (const auto& record : records_) {
        if (!record->done)
            record->runner.ProdIfStale(now, staleMs_);
    }
}

void CPageFetchPool::Abort(int index)
{
    if (Contains(index) && (*this)[index].http)
        (*this)[index].http->Abort();
}

void CPageFetchPool::EndAll()
{
    // Every fetch is asked to stop before any is joined, so they wind down together.
    for (const auto& record : records_)
        record->runner.RequestStop();
    for (const auto& record : records_)
        Release(*record);
}

std::string JoinFoundPlaces(const std::vector<char>& flags)
{
    std::string places;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i])
            continue;
        if (!places.empty())
            places += ',';
        // Example: flags {0,1,0,1} give "2,4".
        places += std::to_string(i + 1);
    }
    return places;
}

std::vector<char> CPageFetchPool::Flags(std::atomic<int> Record::*flag) const
{
    std::vector<char> flags;
    for (const auto& record : records_)
        flags.push_back(static_cast<char>(((*record).*flag).load()));
    return flags;
}

void CPageFetchPool::Release(Record& record)
{
    record.runner.JoinAndRelease();
    if (record.http) {
        record.http->Release();
        // The pointer is nulled, so a later Release of the same record (EndAll after EndFetch)
        // leaves the client alone.
        record.http = nullptr;
    }
}
