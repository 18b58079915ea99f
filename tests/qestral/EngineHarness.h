#pragma once

#include "GetWordInfo.h"
#include "Released.h"
#include "SearchSim.h"
#include "TraceListener.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Texts between the tests (UTF-8) and the engine (the program's code page).
std::string Gbk(const std::string& utf8);
std::string Utf8(const std::string& gbk);

// Every event the engine sends, in order, with message texts in UTF-8.
class WordEventLog : public IGetWordEvents {
public:
    struct Event {
        enum Kind { Ranked, Done, Progress, AllDone, Message, Failed, Unreachable, Notice } kind;
        int first = 0;  // keyword id, or done count
        int second = 0; // total count
        std::string text{};
        int context = 0;
    };

    void OnKeywordRanked(int keywordId, int context) override { Add({Event::Ranked, keywordId, 0, {}, context}); }
    void OnKeywordDone(int keywordId, int context) override { Add({Event::Done, keywordId, 0, {}, context}); }
    void OnProgress(int doneCount, int totalCount, int context) override
    {
        Add({Event::Progress, doneCount, totalCount, {}, context});
    }
    void OnAllDone(int context) override { Add({Event::AllDone, 0, 0, {}, context}); }
    void OnMessage(const char* text, int context) override { Add({Event::Message, 0, 0, Utf8(text), context}); }
    void OnKeywordFailed(int keywordId, const char* reason, int context) override
    {
        Add({Event::Failed, keywordId, 0, Utf8(reason), context});
    }
    void OnUnreachable(const char* reason, int context) override
    {
        Add({Event::Unreachable, 0, 0, Utf8(reason), context});
    }
    void OnNotice(const char* text, int context) override { Add({Event::Notice, 0, 0, Utf8(text), context}); }

    std::vector<Event> Events() const;
    std::vector<std::string> Messages() const;
    std::vector<Event> Of(Event::Kind kind) const;
    // Waits until `done` holds for the events so far; false when the time
    // ran out first.
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The run's last event: OnAllDone, or OnUnreachable.
    bool WaitForAllDone()
    {
        return WaitFor([](const auto& events) {
            return !events.empty() &&
                   (events.back().kind == Event::AllDone || events.back().kind == Event::Unreachable);
        });
    }

private:
    void Add(Event event);

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// A scenario served on loopback for the search engines' own host names,
// traces going to a listener, and an engine with its event log.
class ServedEngine {
public:
    static constexpr int kContext = 77;

    explicit ServedEngine(searchsim::Scenario scenario);
    ~ServedEngine();
    ServedEngine(const ServedEngine&) = delete;
    ServedEngine& operator=(const ServedEngine&) = delete;

    // Initialize, the keywords (UTF-8, ids from 1 in order), the
    // fingerprints, the domains (one a line), the 360 switch, Start.
    void Run(int threads, const std::vector<std::string>& keywords, const std::vector<std::string>& fingerprints,
             const std::string& domains, bool use360);

    // The keyword's text finding through one of the getters, in UTF-8;
    // "<false>" when the getter gives false.
    std::string Text(bool (IGetWordInfo::*getter)(int, IString*), int id);
    // The keyword's URL rows, fields in UTF-8.
    std::vector<std::vector<std::string>> Urls(int id);

    searchsim::SearchSim sim;
    TraceListener traces;
    WordEventLog events;
    Released<IGetWordInfo> engine;
};
