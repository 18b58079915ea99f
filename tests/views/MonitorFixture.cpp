/*
 * Builds a keyword monitor over a scratch database for tests. The constructor seeds category 2 and
 * one word row per keyword. Open creates the frame, triggers its first keyword load and pumps
 * events until the main sink records it. Start begins a run, and WaitForReloadAfterRun waits for
 * the reload that follows it. Calls go Open, Start, then the wait; CloseMonitor, also run by the
 * destructor, ends it.
 */
#include "MonitorFixture.h"

#include "CodePage.h"
#include "Messages.h"

#include <QCoreApplication>

#include <thread>

namespace {

// Converts UTF-8 through wide text to the ANSI code page.
std::string Gbk(const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }

// Each matching record adds one, because the comparison's bool counts as 0 or 1.
size_t Count(const MessageSink& sink, unsigned int id)
{
    size_t count = 0;
    for (const auto& record : sink.records)
        count += record.id == id;
    return count;
}

} // namespace

MonitorFixture::MonitorFixture(const StackEnv& env, std::vector<std::string> keywordsUtf8,
                               CChildFrame::EngineFactory makeEngine)
    : db(env), makeEngine_(std::move(makeEngine))
{
    db.Exec("insert into category(categoryid, projectid, categoryname, parentid, ismenu) values (2, 1, 'c', 0, 1)");
    std::string sql = "insert into word(wordid, categoryid, wordname, wordtype) values";
    // Ids run from 1 and wordtype cycles 0, 1, 2: three keywords give (1, 2, 'k1', 0),(2, 2, 'k2',
    // 1),(3, 2, 'k3', 2).
    for (size_t i = 0; i < keywordsUtf8.size(); ++i)
        sql += (i ? ",(" : "(") + std::to_string(i + 1) + ", 2, '" + keywordsUtf8[i] + "', " +
               std::to_string(i % 3) + ")";
    // With no keywords the statement would end at "values" with no rows.
    if (!keywordsUtf8.empty())
        db.Exec(sql);
}

MonitorFixture::~MonitorFixture()
{
    CloseMonitor();
}

bool MonitorFixture::Open()
{
    monitor = CChildFrame::Create(main.Handle(), log, makeEngine_);
    if (!monitor)
        return false;
    monitor->SetCategoryId(kCategory);
    monitor->SetCategoryName(L"种植牙");
    monitor->resize(1200, 420);
    monitor->show();
    PostMessage(monitor->Handle(), WM_RELOAD_KEYWORDS);
    return PumpUntil([&] { return Count(main, WM_KEYWORDS_LOADED) >= 1; });
}

void MonitorFixture::Start(const std::string& groupUrls, const std::vector<std::string>& fingerprintsUtf8)
{
    std::vector<std::string> fingerprints;
    for (const std::string& text : fingerprintsUtf8)
        fingerprints.push_back(Gbk(text));
    monitor->SetGroupUrls(groupUrls);
    monitor->SetFingerprintList(fingerprints, true);
    monitor->SetRunning(true);
    // Counted before StartQuery, so the load Open waited for cannot end WaitForReloadAfterRun.
    loads = int(Count(main, WM_KEYWORDS_LOADED));
    monitor->StartQuery();
}

bool MonitorFixture::WaitForReloadAfterRun()
{
    return PumpUntil([&] { return !monitor->IsRunning() && int(Count(main, WM_KEYWORDS_LOADED)) > loads; });
}

bool MonitorFixture::CloseMonitor()
{
    if (!monitor)
        return true;
    monitor->Shutdown();
    // The QPointer turns null once the frame is destroyed.
    return PumpUntil([&] { return monitor.isNull(); });
}
