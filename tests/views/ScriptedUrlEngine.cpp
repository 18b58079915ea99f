/*
 * A scripted URL engine. AddUrl records rows under the shared Script's lock, Start snapshots their
 * ids and hands them to a runner thread, Fire reports each id to the sink, and GetResult builds a
 * one-row result from the script or from Derived. Stop waits out any hold, raises stop_, wakes a
 * runner parked at holdAfter and joins it before counting. Initialize and Release both stop first.
 * The Script is shared, so its counters stay readable after Release deletes the engine.
 */
#include "ScriptedUrlEngine.h"

#include "URLArray.h"

ScriptedUrlEngine::Answer ScriptedUrlEngine::Derived(int id)
{
    // Example: id 4 gives "0", "title 4", no snapshot time and rank "1"; id 3 gives "1", "title
    // 3", a snapshot time and rank "-1".
    return {id % 2 ? "1" : "0", "title " + std::to_string(id), id % 2 ? "2014-05-06" : "",
            id % 4 == 0 ? std::to_string(id / 4) : "-1"};
}

void ScriptedUrlEngine::Script::HoldStops(std::chrono::milliseconds stopHold)
{
    std::lock_guard guard(lock);
    holdUntil_ = std::chrono::steady_clock::now() + stopHold;
}

void ScriptedUrlEngine::Script::LetGo()
{
    {
        std::lock_guard guard(lock);
        holdUntil_ = {};
    }
    holdEnded_.notify_all();
}

void ScriptedUrlEngine::Script::WaitOutHold()
{
    std::unique_lock guard(lock);
    // Looped because wait_until may wake early; LetGo resets holdUntil_ to a default time point,
    // already past, which ends the loop at once.
    while (std::chrono::steady_clock::now() < holdUntil_)
        holdEnded_.wait_until(guard, holdUntil_);
}

void ScriptedUrlEngine::Release()
{
    Stop();
    script_->released = true;
    delete this;
}

void ScriptedUrlEngine::Initialize()
{
    Stop();
    std::lock_guard guard(script_->lock);
    script_->added.clear();
}

void ScriptedUrlEngine::AddUrl(int id, const char* url, const char* keyword)
{
    std::lock_guard guard(script_->lock);
    script_->added.emplace_back(id, url, keyword);
}

void ScriptedUrlEngine::Start()
{
    std::vector<int> ids;
    {
        std::lock_guard guard(script_->lock);
        for (const auto& added : script_->added)
            ids.push_back(std::get<0>(added));
    }
    // With no URLs no thread is started and runs is not counted.
    if (ids.empty())
        return;
    stop_ = false;
    ++script_->runs;
    // The runner gets its own copy of the ids, so AddUrl during a run does not change it.
    runner_ = std::thread([this, ids = std::move(ids)] { Fire(ids); });
}

void ScriptedUrlEngine::Stop()
{
    // Waiting out the hold first makes every stop, and so Release, take as long as the scripted
    // hold.
    script_->WaitOutHold();
    {
        std::lock_guard guard(script_->lock);
        // stop_ is set under the lock the runner waits with, so the notify cannot fall between its
        // predicate check and its wait.
        stop_ = true;
    }
    stopped_.notify_all();
    if (runner_.joinable())
        runner_.join();
    // Counted after the join, so a raised count means any runner has ended; a stop without a
    // runner counts too.
    ++script_->stops;
}

void ScriptedUrlEngine::Fire(std::vector<int> ids)
{
    for (int id : ids) {
        // Once holdAfter ids have been reported the runner parks here until Stop.
        if (script_->reported == script_->holdAfter) {
            std::unique_lock guard(script_->lock);
            stopped_.wait(guard, [&] { return stop_.load(); });
        }
        if (stop_)
            return;
        if (script_->pause.count() > 0)
            std::this_thread::sleep_for(script_->pause);
        if (stop_)
            return;
        // reported rises before the sink hears, so a test that sees a callback sees the count
        // already raised.
        ++script_->reported;
        int failure = 0;
        {
            std::lock_guard guard(script_->lock);
            if (auto failed = script_->searchFailed.find(id); failed != script_->searchFailed.end())
                failure = failed->second;
        }
        if (sink_ && failure != 0)
            sink_->OnSearchFailed(id, failure);
        if (sink_)
            sink_->OnUrlDone(id);
        // The run ends after this id's report, passing its failure reason, which is 0 if the id is
        // not in searchFailed.
        if (id == script_->unreachableAfter) {
            if (sink_)
                sink_->OnUnreachable(failure);
            return;
        }
    }
}

IEnumPtr* ScriptedUrlEngine::GetResult(int id)
{
    std::lock_guard guard(script_->lock);
    if (script_->missing.count(id))
        return nullptr;
    // Only ids added since the last Initialize have rows; an id in missing or never added gives
    // nullptr.
    for (const auto& [added, url, keyword] : script_->added) {
        if (added != id)
            continue;
        const auto scripted = script_->answers.find(id);
        // A given-up id gets a row with empty answers, a scripted id its answer, any other id
        // Derived.
        const Answer answer = script_->searchFailed.count(id) ? Answer{}
                              : scripted != script_->answers.end() ? scripted->second
                                                                   : Derived(id);
        // Seven columns: id, included, title, snapshot time, url, keyword, rank.
        auto* rows = new CURLArray(7);
        rows->AddRow({std::to_string(id).c_str(), answer.included.c_str(), answer.title.c_str(),
                      answer.snapshotTime.c_str(), url.c_str(), keyword.c_str(), answer.rank.c_str()});
        rows->MoveFirst();
        return rows;
    }
    return nullptr;
}
