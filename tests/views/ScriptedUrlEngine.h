#pragma once

#include "Hasker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// A URL engine that answers every URL added, in the order added, as fast as
// it may (with `pause` between URLs). Each answer is the script's row for
// the id when it has one, else one derived from the id; the ids in
// `missing` are reported but have no result row, those in `searchFailed`
// are reported as given up for that reason, with a row without answers, as
// the real engine keeps it. With
// `unreachableAfter` set, the run ends as unreachable after that id, for the
// reason it was given up. With `holdAfter` set, it answers that many URLs
// and then waits for its stop. What it was
// fed and how it ran stay readable after the window released it.
class ScriptedUrlEngine final : public IHasker {
public:
    // HAVEURL, TITLE, URLTIME, RANK of an answer (code-page texts).
    struct Answer {
        std::string included, title, snapshotTime, rank;
    };
    struct Script {
        std::chrono::microseconds pause{0};
        std::mutex lock;
        std::map<int, Answer> answers;
        std::set<int> missing;
        std::map<int, int> searchFailed;  // id, HaskerSearchFailure
        int unreachableAfter = -1;        // an id of searchFailed
        int holdAfter = -1;
        std::vector<std::tuple<int, std::string, std::string>> added;  // of the last run
        std::atomic<int> runs{0};
        std::atomic<int> reported{0};
        std::atomic<bool> released{false};
        std::atomic<int> stops{0};  // Stop calls returned, its runner joined

        // Holds every stop (and so the release) for up to `stopHold`, as an
        // engine busy in a fetch that takes its time to end, until LetGo.
        void HoldStops(std::chrono::milliseconds stopHold);
        void LetGo();
        // Waits out the hold; on the thread that stops the engine.
        void WaitOutHold();

    private:
        std::condition_variable holdEnded_;
        std::chrono::steady_clock::time_point holdUntil_{};
    };

    // Odd ids indexed, ids divisible by 4 ranked id / 4, the others not
    // ranked.
    static Answer Derived(int id);

    explicit ScriptedUrlEngine(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    void Release() override;
    void SetEventSink(IHaskerEvents* sink) override { sink_ = sink; }
    void Initialize() override;
    void AddUrl(int id, const char* url, const char* keyword) override;
    void Start() override;
    void Stop() override;
    IEnumPtr* GetResult(int id) override;

private:
    ~ScriptedUrlEngine() = default;
    void Fire(std::vector<int> ids);

    std::shared_ptr<Script> script_;
    IHaskerEvents* sink_ = nullptr;
    std::atomic<bool> stop_{false};
    std::condition_variable stopped_;
    std::thread runner_;
};
