/*
 * A scripted keyword engine. AddKeyword collects ids under the engine's own lock, Start ends any
 * earlier run and launches Fire on a thread over a snapshot of them, and Fire sends each keyword's
 * events to the sink with the context given in SetEventSink. Settings and counters live in the
 * shared Script, so Enable360Search, AddFingerprint and SetDomains only record what they get. The
 * Get methods answer only ids added since Initialize, with texts computed from the id. A hold, set
 * through the Script or reached at holdAfter, parks the run before its next keyword until Free or
 * holdLimit.
 */
#include "ScriptedWordEngine.h"

#include "URLArray.h"

#include <algorithm>

void ScriptedWordEngine::Release()
{
    Stop();
    script_->released = true;
    delete this;
}

void ScriptedWordEngine::Enable360Search(bool enable)
{
    std::lock_guard guard(script_->lock);
    script_->use360 = enable;
}

void ScriptedWordEngine::SetEventSink(IGetWordEvents* events, int context)
{
    events_ = events;
    context_ = context;
}

// The thread count is ignored; clearing ids and fingerprints makes a run see only what was added
// after this call.
bool ScriptedWordEngine::Initialize(int /*threads*/)
{
    std::lock_guard guard(lock_);
    ids_.clear();
    std::lock_guard script(script_->lock);
    script_->fingerprints.clear();
    return true;
}

void ScriptedWordEngine::AddKeyword(int id, const char* /*name*/)
{
    std::lock_guard guard(lock_);
    ids_.push_back(id);
}

void ScriptedWordEngine::AddFingerprint(const char* text)
{
    std::lock_guard guard(script_->lock);
    script_->fingerprints.emplace_back(text);
}

void ScriptedWordEngine::SetDomains(const char* lines)
{
    std::lock_guard guard(script_->lock);
    script_->domains = lines;
}

bool ScriptedWordEngine::Start()
{
    // A new start first ends and joins any earlier run, so two runners never fire at once; this
    // also counts a stop.
    Stop();
    stop_ = false;
    ++script_->runs;
    runner_ = std::thread([this] { Fire(); });
    return true;
}

void ScriptedWordEngine::Stop()
{
    stop_ = true;  // before it is counted: a run freed after the count ends at once
    ++script_->stops;
    if (runner_.joinable()) {
        runner_.join();
        // joinedRuns rises only when a runner actually ended here, unlike stops.
        ++script_->joinedRuns;
    }
}

void ScriptedWordEngine::Fire()
{
    std::vector<int> ids;
    {
        std::lock_guard guard(lock_);
        // A copy, so AddKeyword during the run does not reach it.
        ids = ids_;
    }
    for (int id : ids) {
        // Example: holdAfter 2 lets two keywords finish, then holds before the third.
        if (script_->keywordsDone == script_->holdAfter)
            script_->Hold();
        // Stop does not notify the gate, so a held run stays parked until Free or holdLimit, and
        // only then sees stop_ here.
        WaitWhileHeld();
        if (stop_)
            return;
        // A given-up keyword fires OnKeywordFailed alone, with no ranked or done event, but still
        // counts toward progress.
        if (std::find(script_->givenUp.begin(), script_->givenUp.end(), id) != script_->givenUp.end()) {
            events_->OnKeywordFailed(id, kGiveUpReason, context_);
            // With endUnreachable the run ends at the last id in givenUp's order, with no progress
            // event and no OnAllDone.
            if (script_->endUnreachable && id == script_->givenUp.back()) {
                events_->OnUnreachable(kGiveUpReason, context_);
                return;
            }
        } else {
            events_->OnKeywordRanked(id, context_);
            events_->OnKeywordDone(id, context_);
        }
        // keywordsDone is not reset by Initialize or Start, so progress and holdAfter count across
        // runs.
        events_->OnProgress(++script_->keywordsDone, int(ids.size()), context_);
        if (script_->pause.count() > 0)
            std::this_thread::sleep_for(script_->pause);
    }
    // Reached only when neither a stop nor an unreachable end cut the loop short.
    events_->OnAllDone(context_);
}

void ScriptedWordEngine::WaitWhileHeld()
{
    std::unique_lock guard(script_->lock);
    if (!script_->held)
        return;
    script_->waiting = true;
    // Ends when freed or after holdLimit, whichever comes first; a timeout leaves held set, so the
    // next keyword waits again.
    script_->gate.wait_for(guard, script_->holdLimit, [this] { return !script_->held; });
    script_->waiting = false;
}

void ScriptedWordEngine::Script::Hold()
{
    std::lock_guard guard(lock);
    held = true;
}

void ScriptedWordEngine::Script::Free()
{
    {
        std::lock_guard guard(lock);
        held = false;
    }
    // Notified after the lock is dropped; the waiter rechecks held under the lock.
    gate.notify_all();
}

bool ScriptedWordEngine::Known(int id)
{
    std::lock_guard guard(lock_);
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

// An unknown id fails without touching out.
bool ScriptedWordEngine::Give(int id, IString* out, std::string (*text)(int))
{
    if (!Known(id))
        return false;
    out->Assign(text(id).c_str());
    return true;
}

bool ScriptedWordEngine::GetInfoTrace(int id, IString* out) { return Give(id, out, InfoTrace); }
bool ScriptedWordEngine::GetInfoTrace360(int id, IString* out) { return Give(id, out, InfoTrace360); }
bool ScriptedWordEngine::GetNaturalRank(int id, IString* out) { return Give(id, out, NaturalRank); }
bool ScriptedWordEngine::GetContestRank(int id, IString* out) { return Give(id, out, ContestRank); }
bool ScriptedWordEngine::GetSearchTime(int id, IString* out) { return Give(id, out, SearchTime); }
bool ScriptedWordEngine::GetTodayFingerprintUrls(int id, IString* out) { return Give(id, out, TodayUrls); }

IEnumPtr* ScriptedWordEngine::GetUrls(int id)
{
    if (!Known(id))
        return nullptr;
    auto* rows = new CURLArray(9);
    // Nine columns per row. Example: id 2 with three places gives numbers 201 to 203; only place 1
    // has its second column "1", and places 1 and 3 have the seventh column "1".
    for (int place = 1; place <= script_->urlsPerKeyword; ++place) {
        const std::string n = std::to_string(id * 100 + place);
        const std::string baidu = "http://www.baidu.com/link?url=" + n;
        const std::string raw = "http://site" + n + ".example/news/" + n + ".html";
        const std::string domain = "site" + n + ".example";
        rows->AddRow({std::to_string(id).c_str(), place <= 1 ? "1" : "0", std::to_string(place).c_str(),
                      baidu.c_str(), raw.c_str(), domain.c_str(), place % 2 ? "1" : "0", "2014-05-05",
                      "2014-05-06 09:12:40"});
    }
    return rows;
}
