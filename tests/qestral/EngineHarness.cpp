/*
 * Implements the harness the engine tests share: conversions between the tests' UTF-8 and the
 * engine's code page, a mutex-guarded log of the engine's events, and ServedEngine. ServedEngine
 * points the engine at the fixture server and the trace listener through environment variables,
 * feeds it the run's input and reads the findings back in UTF-8.
 */
#include "EngineHarness.h"

#include "CodePage.h"
#include "MyString.h"

#include <cstdlib>

// Both conversions go through wide text, one step each way.
std::string Gbk(const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }
std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

void WordEventLog::Add(Event event)
{
    std::lock_guard lock(lock_);
    events_.push_back(std::move(event));
    // notify_all wakes every WaitFor, which checks its condition again under the same lock.
    changed_.notify_all();
}

std::vector<WordEventLog::Event> WordEventLog::Events() const
{
    std::lock_guard lock(lock_);
    // Returns a copy taken under the lock, so callers read a snapshot while the engine keeps
    // adding events.
    return events_;
}

std::vector<std::string> WordEventLog::Messages() const
{
    std::vector<std::string> texts;
    for (const Event& event : Of(Event::Message))
        texts.push_back(event.text);
    return texts;
}

std::vector<WordEventLog::Event> WordEventLog::Of(Event::Kind kind) const
{
    std::vector<Event> chosen;
    // Works on one snapshot from Events, so events added meanwhile are not seen.
    for (const Event& event : Events()) {
        if (event.kind == kind)
            chosen.push_back(event);
    }
    return chosen;
}

bool WordEventLog::WaitFor(const std::function<bool(const std::vector<Event>&)>& done, std::chrono::milliseconds limit)
{
    std::unique_lock lock(lock_);
    // The condition is checked before the first wait, so events already logged count. The result
    // is the condition's last value, false on timeout. done runs with the lock held, so it must
    // not call Events or Of, which would lock the same mutex again.
    return changed_.wait_for(lock, limit, [&] { return done(events_); });
}

ServedEngine::ServedEngine(searchsim::Scenario scenario) : sim(std::move(scenario)), engine(CreateGetWordInfo())
{
    // These variables belong to the whole process and are removed in the destructor, so only one
    // ServedEngine should exist at a time.
    setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
    setenv("VORN_TRACE_ENDPOINT", traces.Endpoint().c_str(), 1);
    engine->SetEventSink(&events, kContext);
}

// The engine goes first: its threads may still be talking to the server.
ServedEngine::~ServedEngine()
{
    // Stop comes before reset, and the variables are removed only once the engine is gone.
    if (engine)
        engine->Stop();
    engine.reset();
    unsetenv("VORN_RESOLVE");
    unsetenv("VORN_TRACE_ENDPOINT");
}

void ServedEngine::Run(int threads, const std::vector<std::string>& keywords, const std::vector<std::string>& fingerprints,
                       const std::string& domains, bool use360)
{
    engine->Initialize(threads);
    // Keyword ids start at 1 in list order, each text converted to the engine's code page.
    for (size_t i = 0; i < keywords.size(); ++i)
        engine->AddKeyword(static_cast<int>(i + 1), Gbk(keywords[i]).c_str());
    for (const std::string& fingerprint : fingerprints)
        engine->AddFingerprint(Gbk(fingerprint).c_str());
    engine->SetDomains(domains.c_str());
    engine->Enable360Search(use360);
    engine->Start();
}

std::string ServedEngine::Text(bool (IGetWordInfo::*getter)(int, IString*), int id)
{
    MYSTRING_QV::CMyString text;
    // On false the marker "<false>" is returned, so a test can tell a failed getter from an empty
    // text.
    if (!(engine.get()->*getter)(id, &text))
        return "<false>";
    return Utf8(text);
}

std::vector<std::vector<std::string>> ServedEngine::Urls(int id)
{
    std::vector<std::vector<std::string>> rows;
    Released<IEnumPtr> urls(engine->GetUrls(id));
    // A null enumerator from GetUrls gives no rows; each row takes FieldCount columns as reported
    // at that row.
    for (; urls && !urls->IsEnd(); urls->MoveNext()) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int column = 0; column < urls->FieldCount(); ++column)
            row.push_back(Utf8(urls->GetField(column)));
    }
    return rows;
}
