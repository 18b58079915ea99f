#include "EngineHarness.h"
#include "LocalTime.h"
#include "MyString.h"
#include "RawHttpServer.h"
#include "Repeated.h"
#include "ThreadIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

namespace {

using Event = WordEventLog::Event;
using Rows = std::vector<std::vector<std::string>>;

// Keywords given up in a row before the engine counts the search engine as
// unreachable.
constexpr size_t kUnreachableAfter = 10;

const char kOwnHost[] = "www.own-clinic.cn";
const char kFingerprint[] = "400-800-1234";
const char kNotResultPage[] = "百度返回的不是结果页（可能需要安全验证）";

std::string Today()
{
    const platform::LocalTime now = platform::LocalTimeNow();
    return std::to_string(now.year) + "-" + std::to_string(now.month) + "-" + std::to_string(now.day);
}

// One keyword's results: ten natural results on media sites (the own site
// where asked), two promotions above and one on the right, ten 360 results.
struct KeywordFixture {
    std::string keyword;
    int tag = 0; // keeps the hosts of keywords apart
    std::set<int> fingerprinted{};    // natural places whose pages hold the fingerprint
    std::set<int> fingerprinted360{}; // the same among the 360 results
    int ownNatural = 0;               // natural place of the own site, 0 none
    int ownTop = 0;                   // top promotion place of the own site, 0 none

    std::string Natural(int place) const
    {
        if (place == ownNatural)
            return std::string("http://") + kOwnHost + "/k" + std::to_string(tag) + "/" + std::to_string(place) + ".html";
        return "http://news" + std::to_string(place) + ".media" + std::to_string(tag) + ".cn/a.html";
    }
    std::string Top(int place) const
    {
        if (place == ownTop)
            return std::string("http://") + kOwnHost + "/ad" + std::to_string(tag);
        return "http://ad" + std::to_string(place) + ".rival" + std::to_string(tag) + ".cn/";
    }
    std::string Right() const { return "http://r.rival" + std::to_string(tag) + ".cn/"; }
    std::string So360(int place) const { return "http://s" + std::to_string(place) + ".so" + std::to_string(tag) + ".cn/p.html"; }
};

searchsim::MediaPage Page(const std::string& title, bool withFingerprint, int variant)
{
    searchsim::MediaPage page{.title = title, .site = "媒体网", .date = "2014-03-07",
                              .paragraphs = {"本院专注种植牙二十年。", "地址：北京市朝阳区。"}};
    if (withFingerprint)
        page.paragraphs.push_back(std::string("预约电话：") + kFingerprint);
    page.charset = variant % 2 ? searchsim::Charset::Gbk : searchsim::Charset::Utf8;
    page.delivery.gzip = variant % 3 == 0;
    return page;
}

void Add(searchsim::Scenario& scenario, const KeywordFixture& fixture)
{
    searchsim::KeywordResults results;
    for (int place = 1; place <= 10; ++place) {
        const std::string date = place == 2 ? Today() : place == 10 ? "" : "2013-5-" + std::to_string(place);
        results.natural.push_back({.title = fixture.keyword + " 第" + std::to_string(place) + "篇",
                                   .target = fixture.Natural(place), .date = date});
        scenario.AddPage(fixture.Natural(place), Page("文章", fixture.fingerprinted.count(place) > 0, place));
    }
    for (int place = 1; place <= 2; ++place) {
        results.top.push_back({.title = "推广" + std::to_string(place), .target = fixture.Top(place)});
        scenario.AddPage(fixture.Top(place), Page("推广页", false, place));
    }
    results.right.push_back({.title = "右侧推广", .target = fixture.Right()});
    scenario.AddPage(fixture.Right(), Page("推广页", false, 0));
    scenario.AddKeyword(fixture.keyword, results);

    std::vector<searchsim::So360Result> results360;
    for (int place = 1; place <= 10; ++place) {
        results360.push_back({.title = "结果" + std::to_string(place), .target = fixture.So360(place)});
        scenario.AddPage(fixture.So360(place), Page("结果", fixture.fingerprinted360.count(place) > 0, place));
    }
    scenario.Add360Keyword(fixture.keyword, results360);
}

searchsim::Scenario ScenarioOf(const std::vector<KeywordFixture>& fixtures)
{
    searchsim::Scenario scenario;
    for (const KeywordFixture& fixture : fixtures)
        Add(scenario, fixture);
    return scenario;
}

std::vector<KeywordFixture> PlainKeywords(int count)
{
    std::vector<KeywordFixture> fixtures;
    for (int i = 1; i <= count; ++i)
        fixtures.push_back({.keyword = "关键词" + std::to_string(i), .tag = i});
    return fixtures;
}

std::vector<std::string> KeywordsOf(const std::vector<KeywordFixture>& fixtures)
{
    std::vector<std::string> keywords;
    for (const KeywordFixture& fixture : fixtures)
        keywords.push_back(fixture.keyword);
    return keywords;
}

bool IsStep(const std::string& message, const std::string& step) { return message.find(step) != std::string::npos; }

// The pages of one kind, for faults and request counts.
std::vector<std::string> NaturalPages(const std::vector<KeywordFixture>& fixtures)
{
    std::vector<std::string> pages;
    for (const KeywordFixture& fixture : fixtures) {
        for (int place = 1; place <= 10; ++place)
            pages.push_back(fixture.Natural(place));
    }
    return pages;
}

std::vector<std::string> So360Pages(const std::vector<KeywordFixture>& fixtures)
{
    std::vector<std::string> pages;
    for (const KeywordFixture& fixture : fixtures) {
        for (int place = 1; place <= 10; ++place)
            pages.push_back(fixture.So360(place));
    }
    return pages;
}

void Stall(searchsim::SearchSim& sim, const std::vector<std::string>& urls)
{
    for (const std::string& url : urls)
        sim.SetFault(url, {.failure = searchsim::Failure::Stall});
}

int Hits(const searchsim::SearchSim& sim, const std::vector<std::string>& urls)
{
    int hits = 0;
    for (const std::string& url : urls)
        hits += sim.Hits(url);
    return hits;
}

// Polls the server until `urls` have had `count` requests between them.
bool WaitForHits(const searchsim::SearchSim& sim, const std::vector<std::string>& urls, int count)
{
    for (int i = 0; i < 4000 && Hits(sim, urls) < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Hits(sim, urls) >= count;
}

TEST(Engine, FindsRanksLinksAndFingerprints)
{
    const KeywordFixture fixture{.keyword = "北京种植牙", .tag = 1, .fingerprinted = {2, 5}, .fingerprinted360 = {1, 4},
                                 .ownNatural = 3, .ownTop = 2};
    ServedEngine served(ScenarioOf({fixture}));
    served.Run(4, {fixture.keyword}, {kFingerprint, "QQ 12345"}, "own-clinic.cn\r\n\r\nnot-listed.cn\r\n", true);
    ASSERT_TRUE(served.events.WaitForAllDone());

    EXPECT_EQ(served.Text(&IGetWordInfo::GetContestRank, 1), "顶部第2");
    EXPECT_EQ(served.Text(&IGetWordInfo::GetNaturalRank, 1), "第3");
    EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace, 1), "2,5");
    EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace360, 1), "1,4");
    const std::string searchTime = served.Text(&IGetWordInfo::GetSearchTime, 1);
    ASSERT_EQ(searchTime.size(), 19u);
    EXPECT_EQ(searchTime.substr(0, 4), std::to_string(platform::LocalTimeNow().year));
    EXPECT_EQ(served.Text(&IGetWordInfo::GetTodayFingerprintUrls, 1), fixture.Natural(2));

    const Rows rows = served.Urls(1);
    ASSERT_EQ(rows.size(), 13u); // ten natural, two top, one right
    const auto row = [&](const std::string& rank, const std::string& grade) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r[1] == rank && r[2] == grade; });
        return found == rows.end() ? std::vector<std::string>{} : *found;
    };
    const std::string naturalLink = served.sim.scenario().NaturalLink(fixture.Natural(2));
    EXPECT_EQ(row("0", "2"), (std::vector<std::string>{"1", "0", "2", naturalLink, fixture.Natural(2),
                                                       "news2.media1.cn", "1", Today(), searchTime}));
    EXPECT_EQ(row("0", "10")[7], "0000-00-00"); // no date shown with the result
    EXPECT_EQ(row("0", "3")[5], kOwnHost);
    EXPECT_EQ(row("0", "4")[6], "0");
    const std::string promotionLink = served.sim.scenario().PromotionLink(fixture.Top(2));
    EXPECT_EQ(row("1", "2"), (std::vector<std::string>{"1", "1", "2", promotionLink, fixture.Top(2), kOwnHost, "", "",
                                                       searchTime}));
    EXPECT_EQ(row("3", "1")[4], fixture.Right());

    const std::vector<Event> events = served.events.Events();
    ASSERT_FALSE(events.empty());
    for (const Event& event : events)
        EXPECT_EQ(event.context, ServedEngine::kContext);
    const auto ranked = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Ranked; });
    const auto done = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Done; });
    ASSERT_NE(ranked, events.end());
    ASSERT_NE(done, events.end());
    EXPECT_LT(ranked, done);
    EXPECT_EQ(done->first, 1);
    EXPECT_EQ(done[1].kind, Event::Progress);
    EXPECT_EQ(done[1].first, 1);
    EXPECT_EQ(done[1].second, 1);
    EXPECT_EQ(events.back().kind, Event::AllDone);

    std::vector<std::string> steps;
    for (const std::string& message : served.events.Messages()) {
        if (message.starts_with("[北京种植牙]"))
            steps.push_back(message.substr(std::string("[北京种植牙]").size()));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{" 开始处理0", " 正在获取排名1", " 获取推广链接跳转地址2", " 获取百度自然排名链接3",
                                               " 正在采集信息指纹4", " 处理完成5"}));
    // Every natural link redirected; each target was announced.
    const auto messages = served.events.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& m) { return m.starts_with("正在抓取网址    http://"); }), 10);
}

TEST(Engine, ReportsProgressOfEachKeywordAndTheEnd)
{
    const auto fixtures = PlainKeywords(3);
    ServedEngine served(ScenarioOf(fixtures));
    served.Run(4, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());

    std::vector<std::pair<int, int>> progress;
    for (const Event& event : served.events.Of(Event::Progress))
        progress.emplace_back(event.first, event.second);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    std::set<int> done;
    for (const Event& event : served.events.Of(Event::Done))
        done.insert(event.first);
    EXPECT_EQ(done, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(served.events.Of(Event::AllDone).size(), 1u);
    EXPECT_TRUE(served.events.Of(Event::Failed).empty());
    for (int id = 1; id <= 3; ++id) {
        EXPECT_EQ(served.Text(&IGetWordInfo::GetNaturalRank, id), "-");
        EXPECT_EQ(served.Text(&IGetWordInfo::GetContestRank, id), "-");
        EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace, id), "-");
        EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace360, id), ""); // 360 was off
        EXPECT_EQ(served.Urls(id).size(), 13u);
    }
}

TEST(Engine, KeywordThatFailsTwiceIsTriedAgainAndSucceeds)
{
    const auto fixtures = PlainKeywords(1);
    ServedEngine served(ScenarioOf(fixtures));
    const std::string page = served.sim.scenario().KeywordUrl(fixtures[0].keyword);
    served.sim.SetFault(page, {.failure = searchsim::Failure::ServerError, .times = 2});
    served.Run(1, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());

    EXPECT_EQ(served.sim.Hits(page), 3);
    std::vector<std::string> retries;
    for (const std::string& message : served.events.Messages()) {
        if (IsStep(message, "次处理失败"))
            retries.push_back(message);
    }
    EXPECT_EQ(retries, (std::vector<std::string>{"[关键词1]第1次处理失败，重新处理", "[关键词1]第2次处理失败，重新处理"}));
    EXPECT_EQ(served.events.Of(Event::Done).size(), 1u);
    EXPECT_EQ(served.Urls(1).size(), 13u);
}

TEST(Engine, KeywordThatFailsThreeTimesIsGivenUp)
{
    const auto fixtures = PlainKeywords(2);
    ServedEngine served(ScenarioOf(fixtures));
    const std::string page = served.sim.scenario().KeywordUrl(fixtures[0].keyword);
    served.sim.SetFault(page, {.failure = searchsim::Failure::ServerError});
    served.Run(1, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());

    EXPECT_EQ(served.sim.Hits(page), 3);
    const auto failed = served.events.Of(Event::Failed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, 1);
    EXPECT_EQ(failed[0].text, "无法连接百度：百度没有返回结果页");
    const auto done = served.events.Of(Event::Done);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].first, 2);
    std::vector<std::pair<int, int>> progress; // after the failure as after the success
    for (const Event& event : served.events.Of(Event::Progress))
        progress.emplace_back(event.first, event.second);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(served.events.Events().back().kind, Event::AllDone);
    EXPECT_TRUE(served.Urls(1).empty());
    EXPECT_EQ(served.Text(&IGetWordInfo::GetNaturalRank, 1), ""); // never searched
    const auto messages = served.events.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "[关键词1] 抓网页失败跳过"), 3);
    // The next keyword in the slot starts its count afresh.
    EXPECT_EQ(served.Urls(2).size(), 13u);
}

// An attempt fails when anything the keyword needs got no answer: a result
// link whose redirect the search engine does not answer, or, with 360 on,
// 360's result page. Once it answers again, the keyword is checked from
// scratch, its stored findings all from the attempt that had everything.
TEST(Engine, AnythingWithoutAnAnswerFailsTheAttempt)
{
    std::vector<KeywordFixture> fixtures = PlainKeywords(2);
    fixtures[1].fingerprinted360 = {3, 7};
    const searchsim::Scenario scenario = ScenarioOf(fixtures);
    const struct {
        const char* what;
        bool use360;
        std::string failing;  // fails every request, for the first keyword
        std::string flaky;    // fails the first request, for the second
        searchsim::Failure flakyFailure;
        const char* reason;
        const char* step;
        const char* trace360; // of the second keyword
    } cases[] = {
        {"result link", false, scenario.NaturalLink(fixtures[0].Natural(3)), scenario.PromotionLink(fixtures[1].Top(1)),
         searchsim::Failure::ServerError, "无法连接百度：结果链接无法打开", "[关键词1] 结果链接无法打开1个，跳过", ""},
        {"360 result page", true, scenario.So360Url(fixtures[0].keyword), scenario.So360Url(fixtures[1].keyword),
         searchsim::Failure::Drop, "无法连接360搜索：360搜索没有返回结果页", "[关键词1] 360搜索结果页无法读取，跳过", "3,7"},
    };
    for (const auto& c : cases) {
        ServedEngine served(ScenarioOf(fixtures));
        served.sim.SetFault(c.failing, {.failure = searchsim::Failure::ServerError});
        served.sim.SetFault(c.flaky, {.failure = c.flakyFailure, .times = 1});
        served.Run(1, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, c.use360);
        ASSERT_TRUE(served.events.WaitForAllDone()) << c.what;

        const auto failed = served.events.Of(Event::Failed);
        ASSERT_EQ(failed.size(), 1u) << c.what;
        EXPECT_EQ(failed[0].first, 1) << c.what;
        EXPECT_EQ(failed[0].text, c.reason) << c.what;
        EXPECT_TRUE(served.Urls(1).empty()) << c.what;
        const auto messages = served.events.Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), c.step), 3) << c.what;

        const auto done = served.events.Of(Event::Done);
        ASSERT_EQ(done.size(), 1u) << c.what;
        EXPECT_EQ(done[0].first, 2) << c.what;
        EXPECT_EQ(served.sim.Hits(c.flaky), 2) << c.what;
        EXPECT_EQ(served.sim.Hits(scenario.KeywordUrl(fixtures[1].keyword)), 2) << c.what;
        EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace360, 2), c.trace360) << c.what;
        const Rows rows = served.Urls(2);
        EXPECT_EQ(rows.size(), 13u) << c.what; // the second attempt's rows alone
        for (const auto& row : rows)
            EXPECT_NE(row[5], "www.baidu.com") << c.what << row[3];
    }
}

// A result link counts as followed once it got any answer that is no
// server error: with a redirect it leads to the target, without one to
// itself. The keyword is checked whole, promotion and natural links alike.
TEST(Engine, ResultLinksThatAnswerWithoutARedirectAreFollowed)
{
    const KeywordFixture fixture{.keyword = "北京种植牙", .tag = 1, .fingerprinted = {2, 5}, .ownNatural = 4, .ownTop = 1};
    const struct {
        const char* what;
        bool page; // 200 with a page holding the fingerprint; else 404
    } answers[] = {{"200 without Location", true}, {"404", false}};
    for (const auto& answer : answers) {
        searchsim::Scenario scenario = ScenarioOf({fixture});
        const std::string naturalLink = scenario.NaturalLink(fixture.Natural(5));
        const std::string promotionLink = scenario.PromotionLink(fixture.Top(2));
        if (answer.page) {
            scenario.AddPage(naturalLink, Page("跳转页", true, 1));
            scenario.AddPage(promotionLink, Page("跳转页", false, 2));
        }
        ServedEngine served(std::move(scenario));
        if (!answer.page) {
            for (const std::string& link : {naturalLink, promotionLink})
                served.sim.SetFault(link, {.failure = searchsim::Failure::ServerError, .status = 404});
        }
        served.Run(4, {fixture.keyword}, {kFingerprint}, kOwnHost, false);
        ASSERT_TRUE(served.events.WaitForAllDone()) << answer.what;

        EXPECT_TRUE(served.events.Of(Event::Failed).empty()) << answer.what;
        EXPECT_EQ(served.events.Of(Event::Done).size(), 1u) << answer.what;
        EXPECT_EQ(served.sim.Hits(promotionLink), 1) << answer.what; // one attempt: it answered
        EXPECT_EQ(served.Text(&IGetWordInfo::GetContestRank, 1), "顶部第1") << answer.what;
        EXPECT_EQ(served.Text(&IGetWordInfo::GetNaturalRank, 1), "第4") << answer.what;
        EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace, 1), answer.page ? "2,5" : "2") << answer.what;
        const Rows rows = served.Urls(1);
        ASSERT_EQ(rows.size(), 13u) << answer.what;
        for (const auto& row : rows) {
            const bool toItself = (row[1] == "0" && row[2] == "5") || (row[1] == "1" && row[2] == "2");
            if (toItself) {
                EXPECT_EQ(row[4], row[3]) << answer.what; // RAWURL is the link
                EXPECT_EQ(row[5], served.sim.scenario().hosts().baidu) << answer.what;
            } else {
                EXPECT_NE(row[4], row[3]) << answer.what << row[3];
            }
        }
    }
}

// A search answered with status 200 but no result page (a robot check, an
// empty body, another site's page) is a failed attempt, never "nothing
// found": it is tried again, stores nothing, and ten keywords in a row end
// the run as unreachable. The same holds for 360 Search, also when it does
// not answer at all. Baidu's and 360's own "nothing found" pages make a
// checked keyword with nothing found.
TEST(Engine, SearchesThatGiveNoResultPageFailTheirKeywords)
{
    using searchsim::Failure;
    const auto fixtures = PlainKeywords(12);
    const char k360NotResultPage[] = "360搜索返回的不是结果页（可能需要安全验证）";
    const char k360NoAnswer[] = "无法连接360搜索：360搜索没有返回结果页";
    const char kBaiduStep[] = " 百度返回的不是结果页，跳过";
    const char k360Step[] = " 360搜索结果页无法读取，跳过";
    const struct {
        const char* what;
        bool on360; // the fault is on 360's searches, else on Baidu's
        Failure failure;
        const char* reason;
        const char* step;
    } faults[] = {
        {"verification page", false, Failure::VerificationPage, kNotResultPage, kBaiduStep},
        {"empty page", false, Failure::EmptyPage, kNotResultPage, kBaiduStep},
        {"another site's page", false, Failure::ForeignPage, kNotResultPage, kBaiduStep},
        {"360 verification page", true, Failure::VerificationPage, k360NotResultPage, k360Step},
        {"360 empty page", true, Failure::EmptyPage, k360NotResultPage, k360Step},
        {"360 answers 503", true, Failure::ServerError, k360NoAnswer, k360Step},
        {"360 drops", true, Failure::Drop, k360NoAnswer, k360Step},
    };
    for (const auto& fault : faults) {
        ServedEngine served(ScenarioOf(fixtures));
        const searchsim::Scenario& scenario = served.sim.scenario();
        served.sim.SetFault(fault.on360 ? scenario.So360Searches() : scenario.BaiduSearches(), {.failure = fault.failure});
        served.Run(4, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, true);
        ASSERT_TRUE(served.events.WaitForAllDone()) << fault.what;

        const auto events = served.events.Events();
        EXPECT_EQ(events.back().kind, Event::Unreachable) << fault.what;
        EXPECT_EQ(events.back().text, fault.reason) << fault.what;
        EXPECT_TRUE(served.events.Of(Event::Done).empty()) << fault.what;
        const auto failed = served.events.Of(Event::Failed);
        ASSERT_EQ(failed.size(), kUnreachableAfter) << fault.what;
        const auto messages = served.events.Messages();
        for (const Event& event : failed) {
            const std::string& keyword = fixtures[size_t(event.first - 1)].keyword;
            EXPECT_EQ(event.text, fault.reason) << fault.what;
            EXPECT_EQ(served.sim.Hits(fault.on360 ? scenario.So360Url(keyword) : scenario.KeywordUrl(keyword)), 3)
                << fault.what;
            EXPECT_EQ(std::count(messages.begin(), messages.end(), "[" + keyword + "]" + fault.step), 3) << fault.what;
            EXPECT_TRUE(served.Urls(event.first).empty()) << fault.what;
            EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace360, event.first), "") << fault.what;
        }
    }

    ServedEngine served(searchsim::Scenario{});
    served.Run(4, {"无人搜索的词"}, {kFingerprint}, kOwnHost, true);
    ASSERT_TRUE(served.events.WaitForAllDone());
    EXPECT_EQ(served.events.Of(Event::Done).size(), 1u);
    EXPECT_TRUE(served.events.Of(Event::Failed).empty());
    for (auto getter : {&IGetWordInfo::GetNaturalRank, &IGetWordInfo::GetContestRank, &IGetWordInfo::GetInfoTrace,
                        &IGetWordInfo::GetInfoTrace360})
        EXPECT_EQ(served.Text(getter, 1), "-");
    EXPECT_TRUE(served.Urls(1).empty());
}

// Every attempt of keyword after keyword fails: the run ends as unreachable
// after kUnreachableAfter of them, with the last reason, instead of going
// through every keyword; the rest are never requested.
TEST(Engine, SearchEngineThatCannotBeReachedEndsTheRun)
{
    constexpr int kKeywords = 40;
    const auto fixtures = PlainKeywords(kKeywords);
    enum class Fault { Drop, ServerError, Refused, KilledMidRun };
    const struct {
        const char* what;
        Fault fault;
        const char* reason; // of the last keyword given up
    } faults[] = {
        {"dropped connections", Fault::Drop, "无法连接百度：百度没有返回结果页"},
        {"503 answers", Fault::ServerError, "无法连接百度：百度没有返回结果页"},
        {"nothing listens", Fault::Refused, "无法连接百度：连接失败"},
        {"killed during the run", Fault::KilledMidRun, "无法连接百度：连接失败"},
    };
    for (const auto& fault : faults) {
        ServedEngine served(ScenarioOf(fixtures));
        if (fault.fault == Fault::Drop)
            served.sim.SetFault("*", {.failure = searchsim::Failure::Drop});
        else if (fault.fault == Fault::ServerError)
            served.sim.SetFault("*", {.failure = searchsim::Failure::ServerError});
        else if (fault.fault == Fault::Refused)
            served.sim.Stop();
        else
            served.sim.SetLatency(std::chrono::milliseconds(300));
        served.Run(4, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, false);
        if (fault.fault == Fault::KilledMidRun) {
            ASSERT_TRUE(WaitForHits(served.sim, {"*"}, 4));
            served.sim.Stop(); // the four requests under way end unanswered
        }
        ASSERT_TRUE(served.events.WaitForAllDone()) << fault.what;

        const auto events = served.events.Events();
        EXPECT_EQ(events.back().kind, Event::Unreachable) << fault.what;
        EXPECT_EQ(events.back().text, fault.reason) << fault.what;
        EXPECT_TRUE(served.events.Of(Event::AllDone).empty()) << fault.what;
        EXPECT_TRUE(served.events.Of(Event::Done).empty()) << fault.what;
        EXPECT_EQ(served.events.Of(Event::Failed).size(), kUnreachableAfter) << fault.what;
        EXPECT_LT(served.sim.TotalHits(), kKeywords * 3) << fault.what;
        for (const auto& event : served.events.Of(Event::Failed))
            EXPECT_TRUE(event.text.starts_with("无法连接百度：")) << fault.what << event.text;
    }
}

// A success between the failures starts the count again: a server that
// fails some keywords only is not unreachable.
TEST(Engine, FailuresWithSuccessesBetweenThemDoNotEndTheRun)
{
    constexpr int kKeywords = 24;
    const auto fixtures = PlainKeywords(kKeywords);
    ServedEngine served(ScenarioOf(fixtures));
    for (int i = 0; i < kKeywords; ++i) {
        if (i % 4 != 3)
            served.sim.SetFault(served.sim.scenario().KeywordUrl(fixtures[size_t(i)].keyword),
                                {.failure = searchsim::Failure::Drop});
    }
    served.Run(1, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());
    EXPECT_EQ(served.events.Events().back().kind, Event::AllDone);
    EXPECT_EQ(served.events.Of(Event::Failed).size(), 18u);
    EXPECT_EQ(served.events.Of(Event::Done).size(), 6u);
}

// The link is followed to a page that is not there: the keyword is checked,
// its row keeps where the link led, and the dead page counts as holding no
// fingerprint.
TEST(Engine, DeadResultPageIsFetchedTwiceAndTracedOnce)
{
    KeywordFixture fixture{.keyword = "种植牙多少钱", .tag = 1, .fingerprinted = {1}};
    searchsim::Scenario scenario = ScenarioOf({fixture});
    ServedEngine served(std::move(scenario));
    const std::string deadTarget = fixture.Natural(4);
    served.sim.SetFault(deadTarget, {.failure = searchsim::Failure::ServerError, .status = 404});
    served.Run(4, {fixture.keyword}, {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());

    const std::string deadLink = served.sim.scenario().NaturalLink(deadTarget);
    EXPECT_EQ(served.sim.Hits(deadLink), 1); // the second try goes where it led
    EXPECT_EQ(served.sim.Hits(deadTarget), 2);
    const auto traces = served.traces.WaitForTraces(1);
    EXPECT_EQ(traces, (std::vector<std::string>{Gbk(deadTarget + " 百度抓取3次失败\n")}));
    const auto messages = served.events.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "正在抓取网址    " + deadTarget + " 百度抓取3次失败\n"),
              messages.end());
    EXPECT_EQ(served.events.Of(Event::Done).size(), 1u);
    EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace, 1), "1");
    const Rows rows = served.Urls(1);
    const auto dead = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[1] == "0" && r[2] == "4"; });
    ASSERT_NE(dead, rows.end());
    EXPECT_EQ((*dead)[3], deadLink);
    EXPECT_EQ((*dead)[4], deadTarget);
    EXPECT_EQ((*dead)[5], "news4.media1.cn");
    EXPECT_EQ((*dead)[6], "0");
}

// Whichever fetch hangs, Stop ends the run: every thread is joined before
// it returns, and nothing is reported after it.
TEST(Engine, StopEndsARunAgainstAServerThatNeverAnswers)
{
    const auto fixtures = PlainKeywords(3);
    std::vector<std::string> resultPages, promotionLinks, resultLists;
    const searchsim::Scenario scenario = ScenarioOf(fixtures);
    for (const KeywordFixture& fixture : fixtures) {
        resultPages.push_back(scenario.KeywordUrl(fixture.keyword));
        resultLists.push_back(scenario.So360Url(fixture.keyword));
        promotionLinks.push_back(scenario.PromotionLink(fixture.Top(1)));
    }
    const struct {
        const char* what;
        std::vector<std::string> urls;
    } hangs[] = {
        {"result page", resultPages},
        {"promotion link", promotionLinks},
        {"natural result page", NaturalPages(fixtures)},
        {"360 result list", resultLists},
        {"360 result page", So360Pages(fixtures)},
    };
    for (const auto& hang : hangs) {
        ServedEngine served(ScenarioOf(fixtures));
        Stall(served.sim, hang.urls);
        served.Run(4, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, true);
        ASSERT_TRUE(WaitForHits(served.sim, hang.urls, 3)) << hang.what; // every job is stuck on it
        served.engine->Stop();
        const size_t seen = served.events.Events().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(served.events.Events().size(), seen) << hang.what;
        EXPECT_TRUE(served.events.Of(Event::Done).empty()) << hang.what;
        EXPECT_TRUE(served.events.Of(Event::AllDone).empty()) << hang.what;
    }
}

TEST(Engine, ThreadCountIsHeldToOneToTwenty)
{
    const struct {
        int threads;
        int running;
    } cases[] = {{0, 1}, {-5, 1}, {4, 4}, {50, 20}};
    const auto fixtures = PlainKeywords(25);
    for (const auto& c : cases) {
        ServedEngine served(ScenarioOf(fixtures));
        const std::string pages = "http://www.baidu.com/s*";
        served.sim.SetFault(pages, {.failure = searchsim::Failure::Stall});
        served.Run(c.threads, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, false);
        ASSERT_TRUE(WaitForHits(served.sim, {pages}, c.running)) << c.threads;
        // No further keyword starts while the slots hang.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(served.sim.Hits(pages), c.running) << c.threads;
        served.engine->Stop();
    }
}

// Each run begins with Initialize: fresh tables, and the controller and
// watchdog of the last run replaced.
TEST(Engine, RunsAgainAfterARunHasEnded)
{
    const auto fixtures = PlainKeywords(2);
    ServedEngine served(ScenarioOf(fixtures));
    served.Run(4, {}, {kFingerprint}, kOwnHost, false);
    served.engine->Stop();
    served.Run(4, {fixtures[0].keyword}, {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());
    served.Run(4, {fixtures[1].keyword}, {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitFor([](const auto& events) {
        return std::count_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::AllDone; }) == 2;
    }));
    EXPECT_EQ(served.Text(&IGetWordInfo::GetNaturalRank, 1), "-"); // id 1 is now the second keyword
    EXPECT_EQ(served.Text(&IGetWordInfo::GetNaturalRank, 2), "<false>");
    const Rows rows = served.Urls(1);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_NE(rows[0][4].find("media2.cn"), std::string::npos);
}

TEST(Engine, RunWithoutKeywordsOnlySaysSo)
{
    ServedEngine served(searchsim::Scenario{});
    served.Run(4, {}, {kFingerprint}, kOwnHost, false);
    served.engine->Stop(); // waits for the controller, which ends at once
    EXPECT_EQ(served.events.Messages(), (std::vector<std::string>{"关键词ID列表为空"}));
    EXPECT_EQ(served.events.Events().size(), 1u);
}

TEST(Engine, GettersBeforeAndOutsideARun)
{
    ServedEngine served(searchsim::Scenario{});
    MYSTRING_QV::CMyString text;
    EXPECT_FALSE(served.engine->GetInfoTrace(1, &text)); // no tables yet
    ASSERT_TRUE(served.engine->Initialize(4));
    served.engine->AddKeyword(5, Gbk("  种植牙  ").c_str());
    EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace, 5), "");
    EXPECT_EQ(served.Text(&IGetWordInfo::GetSearchTime, 5), "");
    EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace, 6), "<false>");
    EXPECT_EQ(served.engine->GetUrls(5), nullptr);
    EXPECT_EQ(served.engine->GetUrls(6), nullptr);
    EXPECT_FALSE(served.engine->GetInfoTrace(5, nullptr));
    text = "stale";
    EXPECT_FALSE(served.engine->GetTodayFingerprintUrls(5, &text));
    EXPECT_EQ(text, MYSTRING_QV::CMyString("")); // cleared even so
}

// Values reach the tables as bound values, so a quote neither breaks a
// statement nor drops a row.
TEST(Engine, KeywordWithAQuoteRunsLikeAnyOther)
{
    const KeywordFixture fixture{.keyword = "O'Neil's 牙科", .tag = 1, .fingerprinted = {3}, .ownNatural = 1};
    ServedEngine served(ScenarioOf({fixture}));
    served.Run(4, {fixture.keyword}, {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());
    EXPECT_EQ(served.Text(&IGetWordInfo::GetNaturalRank, 1), "第1");
    EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace, 1), "3");
    EXPECT_EQ(served.Urls(1).size(), 13u);
    EXPECT_EQ(served.events.Messages().front(), "[O'Neil's 牙科] 开始处理0");
}

TEST(Engine, WithoutFingerprintsEveryPageCountsAsWithout)
{
    const KeywordFixture fixture{.keyword = "种植牙", .tag = 1, .fingerprinted = {1, 2}};
    ServedEngine served(ScenarioOf({fixture}));
    served.Run(4, {fixture.keyword}, {}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());
    EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace, 1), "-");
    const auto messages = served.events.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "没有输入信息指纹 !"), 1);
}

// Times below run a hundred times faster: the watchdog's second is 10 ms,
// a job's bound without an answer 800 ms, the run's 60 s and 3 min 600 ms
// and 1.8 s. Under a sanitizer every request is many times slower, so they
// run thirty times faster there, and a bound still means what it means.
class ScaledTime {
public:
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    ScaledTime() { setenv("VORN_TIME_DIVISOR", "30", 1); }
#else
    ScaledTime() { setenv("VORN_TIME_DIVISOR", "100", 1); }
#endif
    ~ScaledTime() { unsetenv("VORN_TIME_DIVISOR"); }
    ScaledTime(const ScaledTime&) = delete;
    ScaledTime& operator=(const ScaledTime&) = delete;
};

// A promotion link that never answers holds its job, while the result page
// of every attempt answers: each attempt is prodded, the keyword is given
// up as answered too slowly, and the run goes on.
TEST(Engine, WatchdogEndsAJobThatHangs)
{
    const ScaledTime scaled;
    const auto fixtures = PlainKeywords(2);
    ServedEngine served(ScenarioOf(fixtures));
    const std::string link = served.sim.scenario().PromotionLink(fixtures[0].Top(1));
    served.sim.SetFault(link, {.failure = searchsim::Failure::Stall});
    served.Run(1, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());

    EXPECT_EQ(served.sim.Hits(link), 3);
    EXPECT_EQ(served.events.Events().back().kind, Event::AllDone);
    const auto failed = served.events.Of(Event::Failed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, 1);
    EXPECT_EQ(failed[0].text, "百度响应超时");
    EXPECT_TRUE(served.Urls(1).empty());
    EXPECT_EQ(served.Urls(2).size(), 13u);
}

// With 360 Search on, a time-out names the search engine the attempt was
// waiting for: Baidu while a promotion link hangs (360 Search not asked
// yet), 360 Search while its result list hangs after Baidu's page came.
TEST(Engine, WatchdogNamesTheSearchEngineTheJobWaitedFor)
{
    const ScaledTime scaled;
    const auto fixtures = PlainKeywords(2);
    const searchsim::Scenario scenario = ScenarioOf(fixtures);
    const struct {
        const char* what;
        std::string hangs;
        const char* reason;
    } cases[] = {
        {"promotion link", scenario.PromotionLink(fixtures[0].Top(1)), "百度响应超时"},
        {"360 result list", scenario.So360Url(fixtures[0].keyword), "360搜索响应超时"},
    };
    for (const auto& c : cases) {
        ServedEngine served(ScenarioOf(fixtures));
        served.sim.SetFault(c.hangs, {.failure = searchsim::Failure::Stall});
        served.Run(1, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, true);
        ASSERT_TRUE(served.events.WaitForAllDone()) << c.what;

        EXPECT_EQ(served.sim.Hits(c.hangs), 3) << c.what;
        EXPECT_EQ(served.events.Events().back().kind, Event::AllDone) << c.what;
        const auto failed = served.events.Of(Event::Failed);
        ASSERT_EQ(failed.size(), 1u) << c.what;
        EXPECT_EQ(failed[0].first, 1) << c.what;
        EXPECT_EQ(failed[0].text, c.reason) << c.what;
        EXPECT_EQ(served.Urls(2).size(), 13u) << c.what;
    }
}

// Every 360 search hangs while Baidu answers: each keyword is given up as
// 360 Search answering too slowly, and ten in a row end the run as
// unreachable for that reason, which names 360 Search.
TEST(Engine, StalledSo360SearchEndsTheRunNamingIt)
{
    const ScaledTime scaled;
    const auto fixtures = PlainKeywords(12);
    ServedEngine served(ScenarioOf(fixtures));
    const searchsim::Scenario& scenario = served.sim.scenario();
    served.sim.SetFault(scenario.So360Searches(), {.failure = searchsim::Failure::Stall});
    served.Run(4, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, true);
    ASSERT_TRUE(served.events.WaitForAllDone());

    const auto events = served.events.Events();
    EXPECT_EQ(events.back().kind, Event::Unreachable);
    EXPECT_EQ(events.back().text, "360搜索响应超时");
    EXPECT_TRUE(served.events.Of(Event::Done).empty());
    const auto failed = served.events.Of(Event::Failed);
    ASSERT_EQ(failed.size(), kUnreachableAfter);
    for (const Event& event : failed) {
        EXPECT_EQ(event.text, "360搜索响应超时");
        EXPECT_EQ(served.sim.Hits(scenario.So360Url(fixtures[size_t(event.first - 1)].keyword)), 3);
        EXPECT_TRUE(served.Urls(event.first).empty());
    }
}

// Each request of a keyword (its page, three promotion links, ten result
// pages behind their links) answers late but within its bound: the keyword
// takes longer than a job's bound, yet every keyword is checked.
TEST(Engine, SlowAnswersThatKeepComingCheckEveryKeyword)
{
    const ScaledTime scaled;
    constexpr int kKeywords = 16;
    const auto fixtures = PlainKeywords(kKeywords);
    for (const int latencyMs : {40, 80}) {
        ServedEngine served(ScenarioOf(fixtures));
        served.sim.SetLatency(std::chrono::milliseconds(latencyMs));
        served.Run(4, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, false);
        ASSERT_TRUE(served.events.WaitForAllDone()) << latencyMs;

        EXPECT_EQ(served.events.Events().back().kind, Event::AllDone) << latencyMs;
        EXPECT_TRUE(served.events.Of(Event::Failed).empty()) << latencyMs;
        EXPECT_TRUE(served.events.Of(Event::Notice).empty()) << latencyMs;
        EXPECT_EQ(served.events.Of(Event::Done).size(), size_t(kKeywords)) << latencyMs;
        for (int id = 1; id <= kKeywords; ++id)
            EXPECT_EQ(served.Urls(id).size(), 13u) << latencyMs << " keyword " << id;
    }
}

bool HasNotice(const std::vector<Event>& events)
{
    return std::any_of(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Notice; });
}

// Twelve keywords on four slots started against a server that holds every
// connection without a byte.
struct SilentServer : ServedEngine {
    SilentServer() : ServedEngine(ScenarioOf(PlainKeywords(12)))
    {
        sim.SetFault("*", {.failure = searchsim::Failure::Stall});
        Run(4, KeywordsOf(PlainKeywords(12)), {kFingerprint}, kOwnHost, false);
    }
};

// Once nothing has answered for 60 s the run says so, once, and goes on
// trying; after 3 min it ends as unreachable, before any keyword was given
// up for it.
TEST(Engine, SilentSearchEngineIsToldThenEndsTheRun)
{
    const ScaledTime scaled;
    SilentServer served;
    ASSERT_TRUE(served.events.WaitForAllDone());

    const auto events = served.events.Events();
    const auto notice = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Notice; });
    ASSERT_NE(notice, events.end());
    EXPECT_EQ(notice->text, "百度已 60 秒没有应答，仍在重试……");
    EXPECT_EQ(served.events.Of(Event::Notice).size(), 1u);
    const auto retried = std::find_if(notice, events.end(), [](const Event& e) { return IsStep(e.text, "次处理失败，重新处理"); });
    EXPECT_NE(retried, events.end()) << "the jobs go on trying after the notice";
    EXPECT_EQ(events.back().kind, Event::Unreachable);
    EXPECT_EQ(events.back().text, "百度已 3 分钟没有应答");
    EXPECT_EQ(served.events.Of(Event::Unreachable).size(), 1u);
    EXPECT_TRUE(served.events.Of(Event::Failed).empty());
    EXPECT_TRUE(served.events.Of(Event::Done).empty());
    EXPECT_TRUE(served.events.Of(Event::AllDone).empty());
}

// Stop during the silence ends the run at once: nothing follows it, and the
// run is not reported as unreachable.
TEST(Engine, StopDuringASilenceEndsTheRun)
{
    const ScaledTime scaled;
    SilentServer served;
    ASSERT_TRUE(served.events.WaitFor(HasNotice));
    served.engine->Stop();
    const size_t seen = served.events.Events().size();

    EXPECT_FALSE(served.events.WaitFor([&](const auto& events) { return events.size() > seen; },
                                       std::chrono::seconds(3)));
    EXPECT_TRUE(served.events.Of(Event::Unreachable).empty());
    EXPECT_TRUE(served.events.Of(Event::Failed).empty());
}

TEST(Engine, SearchHostsAreSettings)
{
    const auto fixtures = PlainKeywords(1);
    searchsim::Scenario scenario(searchsim::Hosts{.baidu = "search.example.cn", .so360 = "so.example.cn"});
    Add(scenario, KeywordFixture{.keyword = fixtures[0].keyword, .tag = 1, .fingerprinted360 = {2}});
    setenv("VORN_BAIDU_HOST", "search.example.cn", 1);
    setenv("VORN_SO360_HOST", "so.example.cn", 1);
    {
        ServedEngine served(std::move(scenario));
        served.Run(4, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, true);
        EXPECT_TRUE(served.events.WaitForAllDone());
        EXPECT_EQ(served.Urls(1).size(), 13u);
        EXPECT_EQ(served.Text(&IGetWordInfo::GetInfoTrace360, 1), "2");
    }
    unsetenv("VORN_BAIDU_HOST");
    unsetenv("VORN_SO360_HOST");
}

// Pages nested hundreds of thousands deep cannot be read as result pages:
// each attempt ends at once, the keyword is given up with nothing stored,
// and a run can be stopped.
TEST(Engine, DeeplyNestedResultPagesEndTheirJobs)
{
    RawHttpServer baidu;
    baidu.Serve("/s?wd=deep1", OkAnswer(Repeated("<a>", 140000)));
    baidu.Serve("/s?wd=deep2", OkAnswer(Repeated("<a>", 600000)));
    ServedEngine served(searchsim::Scenario{});
    const std::string resolve = served.sim.scenario().hosts().baidu + "=127.0.0.1:" + std::to_string(baidu.Port());
    setenv("VORN_RESOLVE", resolve.c_str(), 1);

    served.Run(2, {"deep1", "deep2"}, {kFingerprint}, kOwnHost, false);
    ASSERT_TRUE(served.events.WaitForAllDone());
    for (int id : {1, 2}) {
        EXPECT_EQ(served.Text(&IGetWordInfo::GetNaturalRank, id), "");
        EXPECT_EQ(served.Text(&IGetWordInfo::GetContestRank, id), "");
        EXPECT_TRUE(served.Urls(id).empty());
    }
    EXPECT_TRUE(served.events.Of(Event::Done).empty());
    const auto failed = served.events.Of(Event::Failed);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].text, kNotResultPage);
    EXPECT_EQ(baidu.Hits("/s?wd=deep1"), 3);

    served.Run(2, {"deep1", "deep2"}, {kFingerprint}, kOwnHost, false);
    served.engine->Stop(); // returns once the controller and its jobs have ended
    EXPECT_GE(baidu.Hits("/s?wd=deep1"), 3);
}

// Release without Stop during a run ends the run first, at once: no thread
// of the run is left, and none reports anything once the fetches it was
// stuck in have failed.
TEST(Engine, ReleaseDuringARunEndsItFirst)
{
    const auto fixtures = PlainKeywords(3);
    ServedEngine served(ScenarioOf(fixtures));
    Stall(served.sim, NaturalPages(fixtures));
    const std::set<pid_t> threadsBefore = ThreadIdsOfThisProcess();
    served.Run(4, KeywordsOf(fixtures), {kFingerprint}, kOwnHost, true);
    ASSERT_TRUE(WaitForHits(served.sim, NaturalPages(fixtures), 3));
    std::future<void> release = std::async(std::launch::async, [&served] { served.engine.reset(); });
    const bool releasedWhileStalled = release.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    const size_t eventsAtRelease = served.events.Events().size();

    served.sim.Stop(); // ends the stalled connections, and with them the server's threads
    release.get();
    EXPECT_TRUE(releasedWhileStalled) << "Release waited for the stalled fetches";
    EXPECT_EQ(ThreadsLeftSince(threadsBefore), std::set<pid_t>{});
    EXPECT_FALSE(served.events.WaitFor([&](const auto& events) { return events.size() > eventsAtRelease; },
                                       std::chrono::seconds(1)));
}

} // namespace
