#pragma once

#include "GetWordInfo.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A keyword engine that finds, for every keyword added, texts derived from
// its id, and fires both events for each keyword in the order they were
// added, as fast as it may (with `pause` between keywords), then OnAllDone;
// or it blocks when told to. It gives up the keywords it is told to, and
// may end the run as unreachable there.
// What it was fed and how many events it fired stay readable after the
// monitor released it.
class ScriptedWordEngine final : public IGetWordInfo {
public:
    struct Script {
        std::chrono::microseconds pause{0};
        // Given up instead of checked, with kGiveUpReason; with
        // endUnreachable the run ends as unreachable right after the last
        // of them, without trying the rest.
        std::vector<int> givenUp;
        bool endUnreachable = false;
        int urlsPerKeyword = 3;
        std::atomic<int> keywordsDone{0};
        std::atomic<int> runs{0};
        std::atomic<bool> released{false};
        // Stops asked for (a start asks for one too), and the runs a stop
        // has ended (joined), counted once the run is over.
        std::atomic<int> stops{0};
        std::atomic<int> joinedRuns{0};
        std::mutex lock;
        std::vector<std::string> fingerprints;
        std::string domains;
        bool use360 = false;

        // A blocked engine: while held, the run waits before its next
        // keyword, and a stop with it (it joins the run), until freed or
        // for holdLimit at most. `waiting` tells that the run has stopped.
        void Hold();
        void Free();
        // The run holds itself once this many keywords are done.
        std::atomic<int> holdAfter{-1};
        std::chrono::seconds holdLimit{30};
        std::atomic<bool> waiting{false};
        bool held = false;
        std::condition_variable gate;
    };

    static constexpr const char* kGiveUpReason = "connection refused";

    static std::string InfoTrace(int id) { return id % 3 == 0 ? "-" : "1,3"; }
    static std::string InfoTrace360(int id) { return id % 2 ? "2" : ""; }
    static std::string NaturalRank(int id) { return std::to_string(id % 9 + 1); }
    static std::string ContestRank(int /*id*/) { return "1"; }
    static std::string SearchTime(int /*id*/) { return "2014-05-06 09:12:40"; }
    static std::string TodayUrls(int id) { return "http://news.example/" + std::to_string(id); }

    explicit ScriptedWordEngine(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    void Release() override;
    void Enable360Search(bool enable) override;
    void SetEventSink(IGetWordEvents* events, int context) override;
    bool Initialize(int threads) override;
    void AddKeyword(int id, const char* name) override;
    void AddFingerprint(const char* text) override;
    void SetDomains(const char* lines) override;
    bool Start() override;
    void Stop() override;
    bool GetInfoTrace(int id, IString* out) override;
    bool GetInfoTrace360(int id, IString* out) override;
    bool GetNaturalRank(int id, IString* out) override;
    bool GetContestRank(int id, IString* out) override;
    bool GetSearchTime(int id, IString* out) override;
    IEnumPtr* GetUrls(int id) override;
    bool GetTodayFingerprintUrls(int id, IString* out) override;

private:
    ~ScriptedWordEngine() = default;
    void Fire();
    void WaitWhileHeld();
    bool Known(int id);
    bool Give(int id, IString* out, std::string (*text)(int));

    std::shared_ptr<Script> script_;
    IGetWordEvents* events_ = nullptr;
    int context_ = 0;
    std::mutex lock_;
    std::vector<int> ids_;
    std::atomic<bool> stop_{false};
    std::thread runner_;
};
