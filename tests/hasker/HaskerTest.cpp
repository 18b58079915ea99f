#include "Hasker.h"
#include "MyString.h"
#include "RawHttpServer.h"
#include "Released.h"
#include "Repeated.h"
#include "ServedScenario.h"
#include "ThreadIds.h"
#include "VirtualSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using MYSTRING_QV::CMyString;
using searchsim::Failure;
using searchsim::Scenario;

enum Column { ID, HAVEURL, TITLE, URLTIME, URL, WORDNAME, RANK };

std::string Ansi(const std::string& utf8) { return CMyString::Utf8ToAnsi(utf8.c_str()); }

std::string Target(int n) { return "http://news.example.cn/" + std::to_string(n) + ".html"; }

// Natural results 1..count leading to Target(100 + place), with the given
// places leading to `url` instead.
searchsim::KeywordResults Ranked(int count, const std::string& url, std::vector<int> places)
{
    searchsim::KeywordResults results;
    for (int place = 1; place <= count; ++place) {
        const bool ours = std::find(places.begin(), places.end(), place) != places.end();
        results.natural.push_back({.title = "结果" + std::to_string(place),
                                   .target = ours ? url : Target(100 + place),
                                   .date = "2014-3-" + std::to_string(place % 28 + 1)});
    }
    return results;
}

class EventLog : public IHaskerEvents {
public:
    void OnUrlDone(int urlId) override
    {
        std::lock_guard lock(mutex_);
        ids_.push_back(urlId);
        changed_.notify_all();
    }
    void OnSearchFailed(int urlId, int reason) override
    {
        std::lock_guard lock(mutex_);
        EXPECT_EQ(std::count(ids_.begin(), ids_.end(), urlId), 0) << "told before its URL is done";
        failures_.emplace_back(urlId, reason);
    }
    void OnUnreachable(int reason) override
    {
        std::lock_guard lock(mutex_);
        unreachable_.push_back(reason);
        changed_.notify_all();
    }

    // The ids reported once `count` have come (or after a generous bound, so
    // that a fault fails the test instead of hanging it).
    std::vector<int> WaitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return ids_.size() >= count; });
        return ids_;
    }

    std::vector<int> Ids()
    {
        std::lock_guard lock(mutex_);
        return ids_;
    }

    std::vector<std::pair<int, int>> Failures()
    {
        std::lock_guard lock(mutex_);
        return failures_;
    }

    // The reasons the run was given up for, once one came (or after the
    // bound).
    std::vector<int> WaitForUnreachable(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return !unreachable_.empty(); });
        return unreachable_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> ids_;
    std::vector<std::pair<int, int>> failures_;  // id, reason
    std::vector<int> unreachable_;                // reasons
};

class HaskerRun : public ::testing::Test {
protected:
    void Serve(Scenario scenario) { served_ = std::make_unique<ServedScenario>(std::move(scenario)); }
    searchsim::SearchSim& sim() { return served_->sim; }

    // Initialize, SetEventSink, AddUrl per row, Start: the main program's order.
    void Start(const std::vector<std::tuple<int, std::string, std::string>>& rows)
    {
        engine_->Initialize();
        engine_->SetEventSink(&events_);
        for (const auto& [id, url, keyword] : rows)
            engine_->AddUrl(id, Ansi(url).c_str(), Ansi(keyword).c_str());
        engine_->Start();
    }

    std::vector<std::string> Result(int id)
    {
        Released<IEnumPtr> rows(engine_->GetResult(id));
        if (!rows)
            return {};
        EXPECT_EQ(rows->FieldCount(), 7);
        EXPECT_FALSE(rows->IsEnd());
        std::vector<std::string> fields;
        for (int column = 0; column < 7; ++column)
            fields.emplace_back(rows->GetField(column));
        rows->MoveNext();
        EXPECT_TRUE(rows->IsEnd());
        return fields;
    }

    std::unique_ptr<ServedScenario> served_;
    EventLog events_;
    Released<IHasker> engine_{CreateHasker()};
};

TEST(HaskerContract, InterfacesKeepTheirSlotOrder)
{
    EXPECT_EQ(VirtualSlot(&IHasker::Release), 0);
    EXPECT_EQ(VirtualSlot(&IHasker::SetEventSink), 1);
    EXPECT_EQ(VirtualSlot(&IHasker::Initialize), 2);
    EXPECT_EQ(VirtualSlot(&IHasker::AddUrl), 3);
    EXPECT_EQ(VirtualSlot(&IHasker::Start), 4);
    EXPECT_EQ(VirtualSlot(&IHasker::Stop), 5);
    EXPECT_EQ(VirtualSlot(&IHasker::GetResult), 6);
    EXPECT_EQ(VirtualSlot(&IHaskerEvents::OnUrlDone), 0);
    EXPECT_EQ(VirtualSlot(&IHaskerEvents::OnSearchFailed), 1);
    EXPECT_EQ(VirtualSlot(&IHaskerEvents::OnUnreachable), 2);
}

TEST_F(HaskerRun, IndexedUrlWithRankOnPageOne)
{
    const std::string url = Target(1);
    Scenario scenario;
    scenario.AddIndexed(url, {.title = "种植牙价格 & 费用", .date = "2011-5-6 2014-01-02", .snippet = "种植牙"});
    scenario.AddKeyword("种植牙", Ranked(30, url, {3}));
    Serve(std::move(scenario));

    Start({{7, "  " + url + " ", " 种植牙 "}});
    EXPECT_EQ(events_.WaitFor(1), std::vector<int>{7});
    EXPECT_EQ(Result(7), (std::vector<std::string>{"7", "1", Ansi("种植牙价格 & 费用"), "2014-01-02", url,
                                                   Ansi("种植牙"), "3"}));
    EXPECT_EQ(sim().Hits(sim().scenario().RankedUrl("种植牙", 2)), 0);  // found on page 1: no page 2
}

TEST_F(HaskerRun, NotIndexedUrlTakesItsOwnPageTitle)
{
    const std::string url = Target(2);
    Scenario scenario;
    scenario.AddPage(url, {.title = "牙科 <b>中心</b>", .site = "健康网", .charset = searchsim::Charset::Gbk});
    Serve(std::move(scenario));

    Start({{1, url, "没有结果的词"}});
    events_.WaitFor(1);
    const auto row = Result(1);
    EXPECT_EQ(row[HAVEURL], "0");
    EXPECT_EQ(row[TITLE], Ansi("牙科 <b>中心</b>"));  // escaped in the page, so the tags are text
    EXPECT_EQ(row[URLTIME], "");
    EXPECT_EQ(row[RANK], "-1");
    EXPECT_TRUE(events_.Failures().empty());  // Baidu's nothing-found pages are answers
}

// Two megabytes of blocks that close only at the end took minutes to strip,
// past the bound of the wait.
TEST_F(HaskerRun, AHostileOwnPageTitleIsStripped)
{
    RawHttpServer own;
    own.Serve("/own.html", OkAnswer("<html><head><title>" + Repeated("<style<script</style>", 100000) +
                                    "</script>Clinic</title></head><body></body></html>"));
    Serve(Scenario{});

    Start({{1, own.Url("/own.html"), "clinic"}});
    EXPECT_EQ(events_.WaitFor(1), std::vector<int>{1});
    const auto row = Result(1);
    EXPECT_EQ(row[HAVEURL], "0");
    EXPECT_EQ(row[TITLE], "Clinic");
}

TEST_F(HaskerRun, RanksAcrossPages)
{
    struct Case {
        int id;
        std::string keyword;
        std::vector<int> places;  // where the URL stands among 50 results
        std::string rank;
    };
    const std::vector<Case> cases = {
        {1, "第三页", {24}, "24"},
        {2, "第二页", {13}, "13"},
        {3, "两页都有", {5, 16}, "5"},
        {4, "不在前五十", {51}, "-1"},
    };
    Scenario scenario;
    for (const Case& c : cases) {
        scenario.AddIndexed(Target(c.id), {.title = c.keyword});
        scenario.AddKeyword(c.keyword, Ranked(60, Target(c.id), c.places));
    }
    Serve(std::move(scenario));

    std::vector<std::tuple<int, std::string, std::string>> rows;
    for (const Case& c : cases)
        rows.emplace_back(c.id, Target(c.id), c.keyword);
    Start(rows);
    EXPECT_EQ(events_.WaitFor(cases.size()).size(), cases.size());
    for (const Case& c : cases)
        EXPECT_EQ(Result(c.id)[RANK], c.rank) << c.keyword;
    EXPECT_EQ(sim().Hits(sim().scenario().RankedUrl("不在前五十", 5)), 1);
    EXPECT_EQ(sim().Hits(sim().scenario().RankedUrl("不在前五十", 6)), 0);  // five pages at most
}

TEST_F(HaskerRun, EmptyKeywordFetchesNoResultPage)
{
    const std::string url = Target(3);
    Scenario scenario;
    scenario.AddIndexed(url, {.title = "标题"});
    Serve(std::move(scenario));

    Start({{3, url, "   "}});
    events_.WaitFor(1);
    EXPECT_EQ(Result(3)[RANK], "-1");
    EXPECT_EQ(Result(3)[WORDNAME], "");
    EXPECT_EQ(sim().TotalHits(), 1);  // the inclusion query alone
}

TEST_F(HaskerRun, QuotesEverywhereAreKept)
{
    const std::string indexed = "http://news.example.cn/it's.html";
    const std::string notIndexed = "http://news.example.cn/o'neil.html";
    const std::string keyword = "O'Brien 种植牙";
    Scenario scenario;
    scenario.AddIndexed(indexed, {.title = "it's \"the\" title", .date = "2013-12-31"});
    scenario.AddPage(notIndexed, {.title = "O'Neil's page"});
    scenario.AddKeyword(keyword, Ranked(10, indexed, {2}));
    Serve(std::move(scenario));

    Start({{1, indexed, keyword}, {2, notIndexed, keyword}});
    EXPECT_EQ(events_.WaitFor(2).size(), 2u);
    EXPECT_EQ(Result(1), (std::vector<std::string>{"1", "1", "it's \"the\" title", "2013-12-31", indexed, Ansi(keyword), "2"}));
    EXPECT_EQ(Result(2), (std::vector<std::string>{"2", "0", "O'Neil's page", "", notIndexed, Ansi(keyword), "-1"}));
}

TEST_F(HaskerRun, InclusionPageThatFailsTwiceIsTriedAgain)
{
    const std::string flaky = Target(4);
    const std::string dead = Target(5);
    Scenario scenario;
    scenario.AddIndexed(flaky, {.title = "flaky"});
    scenario.AddIndexed(dead, {.title = "dead"});
    Serve(std::move(scenario));
    sim().SetFault(sim().scenario().InclusionUrl(flaky), {.failure = Failure::ServerError, .times = 2});
    sim().SetFault(sim().scenario().InclusionUrl(dead), {.failure = Failure::Drop});

    Start({{4, flaky, ""}, {5, dead, ""}, {6, Target(6), ""}});
    auto ids = events_.WaitFor(3);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(sim().Hits(sim().scenario().InclusionUrl(flaky)), 3);
    EXPECT_EQ(sim().Hits(sim().scenario().InclusionUrl(dead)), 3);
    EXPECT_EQ(Result(4)[TITLE], "flaky");
    EXPECT_EQ(Result(5), (std::vector<std::string>{"5", "", "", "", dead, "", ""}));  // given up
    // Only the URL given up says that the search engine failed it.
    EXPECT_EQ(events_.Failures(), (std::vector<std::pair<int, int>>{{5, kSearchUnreachable}}));
}

// A search engine that stops answering holds a URL no longer than its
// bound (a second here): the URL is given up at once, without another
// attempt, reported as one the engine did not answer, and the run ends as
// unreachable for that reason without asking for the URLs left.
TEST_F(HaskerRun, AStalledSearchEngineEndsTheRun)
{
    Scenario scenario;
    scenario.AddIndexed(Target(3), {.title = "three"});
    Serve(std::move(scenario));
    sim().SetFault(sim().scenario().InclusionUrl(Target(1)), {.failure = Failure::Stall});
    sim().SetFault(sim().scenario().InclusionUrl(Target(2)), {.failure = Failure::Stall});
    setenv("VORN_TIME_DIVISOR", "60", 1);

    Start({{1, Target(1), ""}, {2, Target(2), ""}, {3, Target(3), ""}});
    const auto unreachable = events_.WaitForUnreachable();
    unsetenv("VORN_TIME_DIVISOR");
    EXPECT_EQ(unreachable, std::vector<int>{kSearchSilent});
    engine_->Stop();
    const auto ids = events_.Ids();
    ASSERT_EQ(ids.size(), 1u);  // the URL given up first; the other one is stopped with the run
    EXPECT_TRUE(ids[0] == 1 || ids[0] == 2) << ids[0];
    EXPECT_EQ(events_.Failures(), (std::vector<std::pair<int, int>>{{ids[0], kSearchSilent}}));
    EXPECT_EQ(sim().Hits(sim().scenario().InclusionUrl(Target(ids[0]))), 1);
    EXPECT_EQ(sim().Hits(sim().scenario().InclusionUrl(Target(3))), 0);
    EXPECT_EQ(Result(ids[0]), (std::vector<std::string>{std::to_string(ids[0]), "", "", "", Target(ids[0]), "", ""}));
}

// A query that gets no result page fails its attempt, whichever query it is
// and however it fails: after three attempts the URL is given up with the
// reason and keeps no answer (not checked, never "not indexed"), and the
// run goes on with the next URL.
TEST(HaskerQueryFaults, AUrlWhoseQueryFailsIsNotCheckedAndTheRunGoesOn)
{
    const std::string failing = Target(1);
    const std::string next = Target(2);
    struct Case {
        std::string name;
        std::function<std::string(const Scenario&)> query;  // the request that fails
        searchsim::Fault fault;
        int reason;
    };
    const auto inclusion = [&](const Scenario& scenario) { return scenario.InclusionUrl(failing); };
    const auto rankPage = [](const Scenario& scenario) { return scenario.RankedUrl("种植牙", 2); };
    const std::vector<Case> cases = {
        {"inclusion 500", inclusion, {.failure = Failure::ServerError, .status = 500}, kSearchUnreachable},
        {"inclusion dropped", inclusion, {.failure = Failure::Drop}, kSearchUnreachable},
        {"rank page 500", rankPage, {.failure = Failure::ServerError, .status = 500}, kSearchUnreachable},
        {"rank page dropped", rankPage, {.failure = Failure::Drop}, kSearchUnreachable},
        {"inclusion verification page", inclusion, {.failure = Failure::VerificationPage}, kSearchNotResultPage},
        {"inclusion empty 200", inclusion, {.failure = Failure::EmptyPage}, kSearchNotResultPage},
        {"inclusion another site's page", inclusion, {.failure = Failure::ForeignPage}, kSearchNotResultPage},
        {"rank page verification page", rankPage, {.failure = Failure::VerificationPage}, kSearchNotResultPage},
        {"rank page empty 200", rankPage, {.failure = Failure::EmptyPage}, kSearchNotResultPage},
        {"rank page another site's page", rankPage, {.failure = Failure::ForeignPage}, kSearchNotResultPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        scenario.AddIndexed(failing, {.title = "indexed", .date = "2014-01-02"});
        scenario.AddKeyword("种植牙", Ranked(30, failing, {13}));
        scenario.AddIndexed(next, {.title = "next"});
        ServedScenario served(std::move(scenario));
        const std::string query = c.query(served.sim.scenario());
        served.sim.SetFault(query, c.fault);
        EventLog events;
        Released<IHasker> engine(CreateHasker());
        engine->Initialize();
        engine->SetEventSink(&events);
        engine->AddUrl(1, failing.c_str(), Ansi("种植牙").c_str());
        engine->AddUrl(2, next.c_str(), "");
        engine->Start();
        auto ids = events.WaitFor(2);
        std::sort(ids.begin(), ids.end());
        ASSERT_EQ(ids, (std::vector<int>{1, 2}));
        EXPECT_EQ(events.Failures(), (std::vector<std::pair<int, int>>{{1, c.reason}}));
        EXPECT_EQ(served.sim.Hits(query), 3);
        Released<IEnumPtr> given(engine->GetResult(1));
        ASSERT_TRUE(given);
        for (int column : {HAVEURL, TITLE, URLTIME, RANK})
            EXPECT_STREQ(given->GetField(column), "") << column;
        Released<IEnumPtr> checked(engine->GetResult(2));
        ASSERT_TRUE(checked);
        EXPECT_STREQ(checked->GetField(HAVEURL), "1");
        engine->Stop();
        EXPECT_TRUE(events.WaitForUnreachable(std::chrono::milliseconds(0)).empty());
    }
}

// Ten URLs given up in a row end the run as unreachable: no URL is reported
// after the tenth, and none further is asked for.
TEST_F(HaskerRun, TenUrlsGivenUpInARowEndTheRun)
{
    Serve(Scenario());
    sim().SetFault("*", {.failure = Failure::ServerError, .status = 500});
    std::vector<std::tuple<int, std::string, std::string>> rows;
    for (int id = 1; id <= 14; ++id)
        rows.emplace_back(id, Target(id), "");
    Start(rows);
    EXPECT_EQ(events_.WaitForUnreachable(), std::vector<int>{kSearchUnreachable});
    engine_->Stop();
    EXPECT_EQ(events_.Ids().size(), 10u);
    EXPECT_EQ(events_.Failures().size(), 10u);
    EXPECT_EQ(sim().Hits(sim().scenario().InclusionUrl(Target(13))), 0);
}

// A URL checked between failing ones starts the count again: with eight
// failing URLs on each side of one that answers, the run goes to its end.
// Two URLs are checked at once, so the failures answer late: the URL that
// answers at once is done before its neighbour has failed twice over.
TEST_F(HaskerRun, AUrlCheckedStartsTheCountOfFailuresAgain)
{
    Scenario scenario;
    scenario.AddIndexed(Target(9), {.title = "nine"});
    Serve(std::move(scenario));
    sim().SetFault("*", {.failure = Failure::ServerError, .status = 500, .latency = std::chrono::milliseconds(100)});
    sim().SetFault(sim().scenario().InclusionUrl(Target(9)), {});
    std::vector<std::tuple<int, std::string, std::string>> rows;
    for (int id = 1; id <= 17; ++id)
        rows.emplace_back(id, Target(id), "");
    Start(rows);
    EXPECT_EQ(events_.WaitFor(17).size(), 17u);
    engine_->Stop();
    EXPECT_TRUE(events_.WaitForUnreachable(std::chrono::milliseconds(0)).empty());
    EXPECT_EQ(Result(9)[TITLE], "nine");
    EXPECT_EQ(events_.Failures().size(), 16u);
}

TEST_F(HaskerRun, LargeGzipChunkedPagesAreRead)
{
    const std::string url = Target(7);
    Scenario scenario;
    scenario.AddIndexed(url, {.title = "大页面"});
    auto results = Ranked(20, url, {9});
    results.minPageBytes = 400 * 1024;
    scenario.AddKeyword("大页面", results);
    Serve(std::move(scenario));

    Start({{7, url, "大页面"}});
    events_.WaitFor(1);
    EXPECT_EQ(Result(7)[RANK], "9");
}

TEST_F(HaskerRun, AtMostTwoUrlsAtOnce)
{
    Scenario scenario;
    Serve(std::move(scenario));
    sim().SetFault(sim().scenario().InclusionUrl(Target(1)), {.failure = Failure::Stall});
    sim().SetFault(sim().scenario().InclusionUrl(Target(2)), {.failure = Failure::Stall});

    Start({{1, Target(1), ""}, {2, Target(2), ""}, {3, Target(3), ""}});
    while (sim().TotalHits() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sim().Hits(sim().scenario().InclusionUrl(Target(3))), 0);
    engine_->Stop();
}

TEST_F(HaskerRun, StopDuringAStalledFetchEndsTheRun)
{
    const std::string done = Target(1);
    Scenario scenario;
    scenario.AddIndexed(done, {.title = "done"});
    scenario.AddKeyword("卡住", Ranked(10, done, {}));
    Serve(std::move(scenario));
    sim().SetFault(sim().scenario().RankedUrl("卡住", 1), {.failure = Failure::Stall});
    sim().SetFault(sim().scenario().InclusionUrl(Target(2)), {.failure = Failure::Stall});

    Start({{1, done, "卡住"}, {2, Target(2), ""}, {3, Target(3), ""}});
    while (sim().TotalHits() < 3)  // both inclusion queries and the stalled result page
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine_->Stop();  // returns once no engine thread runs
    EXPECT_TRUE(events_.Ids().empty());
    EXPECT_EQ(Result(1)[TITLE], "done");  // written before the stop
    EXPECT_EQ(Result(1)[RANK], "");       // the search did not run to its end
    EXPECT_EQ(sim().Hits(sim().scenario().InclusionUrl(Target(2))), 1);  // a stopped job is not tried again
    EXPECT_EQ(sim().Hits(sim().scenario().InclusionUrl(Target(3))), 0);
}

TEST_F(HaskerRun, NothingToCheck)
{
    Serve(Scenario());
    Start({});
    engine_->Stop();
    EXPECT_TRUE(events_.Ids().empty());
    EXPECT_EQ(sim().TotalHits(), 0);
    EXPECT_EQ(engine_->GetResult(1), nullptr);
}

TEST_F(HaskerRun, ReusedForASecondRun)
{
    Scenario scenario;
    scenario.AddIndexed(Target(1), {.title = "one"});
    scenario.AddIndexed(Target(2), {.title = "two"});
    Serve(std::move(scenario));

    Start({{1, Target(1), ""}});
    events_.WaitFor(1);
    Start({{2, Target(2), ""}});
    EXPECT_EQ(events_.WaitFor(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(engine_->GetResult(1), nullptr);  // Initialize began anew
    EXPECT_EQ(Result(2)[TITLE], "two");
}

// Release without Stop during a run ends the run first, at once: no thread
// of the run is left, and none reports anything once the fetch it was stuck
// in has failed.
TEST(HaskerLifetime, ReleaseDuringARunStopsIt)
{
    ServedScenario served{Scenario()};
    served.sim.SetFault("*", {.failure = Failure::Stall});
    EventLog events;
    const std::set<pid_t> threadsBefore = ThreadIdsOfThisProcess();
    IHasker* engine = CreateHasker();
    ASSERT_NE(engine, nullptr);
    engine->Initialize();
    engine->SetEventSink(&events);
    engine->AddUrl(1, Target(1).c_str(), "");
    engine->Start();
    while (served.sim.TotalHits() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::future<void> release = std::async(std::launch::async, [engine] { engine->Release(); });
    const bool releasedWhileStalled = release.wait_for(std::chrono::seconds(30)) == std::future_status::ready;

    served.sim.Stop();  // ends the stalled connection, and with it the server's threads
    release.get();
    EXPECT_TRUE(releasedWhileStalled) << "Release waited for the stalled fetch";
    EXPECT_EQ(ThreadsLeftSince(threadsBefore), std::set<pid_t>{});
    EXPECT_TRUE(events.WaitFor(1, std::chrono::seconds(1)).empty());
}

// Without Initialize the engine has no table: the URL added is dropped, and
// Start starts no thread, asks for no page and reports nothing. Every page
// stalls, so a run that did start would still be going on when looked at.
TEST(HaskerLifetime, WithoutInitializeNothingHappens)
{
    ServedScenario served{Scenario()};
    served.sim.SetFault("*", {.failure = Failure::Stall});
    EventLog events;
    const std::set<pid_t> threadsBefore = ThreadIdsOfThisProcess();
    Released<IHasker> engine(CreateHasker());
    engine->SetEventSink(&events);
    engine->AddUrl(1, Target(1).c_str(), "k");
    engine->Start();
    EXPECT_EQ(ThreadsLeftSince(threadsBefore), std::set<pid_t>{});
    EXPECT_EQ(engine->GetResult(1), nullptr);
    engine->Stop();
    EXPECT_EQ(served.sim.TotalHits(), 0);
    EXPECT_TRUE(events.Ids().empty());
}

} // namespace
