/*
 * Runs the page-search engines against a simulated server whose host names and trace endpoint are
 * pointed to loopback through environment variables for as long as a Served object lives. Pages
 * 1..n can hold the fingerprint and alternate between GBK and UTF-8. The FindWordsInPage tests
 * check found flags, three concurrent fetches, a retry after one failure, giving up with a trace
 * and a callback, redirect targets and edge cases. The 360 tests read the places of matching
 * results through GetResult.
 */
#include "FindWordsInPage.h"
#include "Released.h"
#include "SearchSim.h"
#include "So360Search.h"
#include "TraceListener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

namespace {

using MYSTRING_QV::CMyString;
using Texts = std::vector<CMyString>;

CMyString Gbk(const char* utf8) { return CMyString::Utf8ToAnsi(utf8); }

// Written into pages as UTF-8 text and handed to the engines after conversion with Gbk.
const char kFingerprint[] = "预约电话400-800-1234";

std::string Url(int i) { return "http://p" + std::to_string(i) + ".media.cn/a.html"; }

searchsim::MediaPage Page(bool withFingerprint, searchsim::Charset charset)
{
    searchsim::MediaPage page{.title = "文章", .site = "媒体", .date = "2014-3-7", .paragraphs = {"正文。"}};
    if (withFingerprint)
        page.paragraphs.push_back(kFingerprint);
    page.charset = charset;
    return page;
}

// Pages 1..count; those in `withFingerprint` hold it; odd pages come in GBK.
searchsim::Scenario Pages(int count, const std::set<int>& withFingerprint)
{
    searchsim::Scenario scenario;
    for (int i = 1; i <= count; ++i)
        scenario.AddPage(Url(i), Page(withFingerprint.count(i) > 0, i % 2 ? searchsim::Charset::Gbk : searchsim::Charset::Utf8));
    return scenario;
}

Texts Urls(int count)
{
    Texts urls;
    for (int i = 1; i <= count; ++i)
        urls.emplace_back(Url(i));
    return urls;
}

// The server, with every host name and the trace endpoint sent to
// loopback for as long as it lives.
struct Served {
    // setenv overwrites any earlier value. The variables are process-wide, so a Served must be
    // built before the engine it serves and only one may live at a time.
    explicit Served(searchsim::Scenario scenario) : sim(std::move(scenario))
    {
        setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
        setenv("VORN_TRACE_ENDPOINT", traces.Endpoint().c_str(), 1);
    }
    ~Served()
    {
        unsetenv("VORN_RESOLVE");
        unsetenv("VORN_TRACE_ENDPOINT");
    }
    // Sums the server's request count over pages 1..count.
    int Hits(int count) const
    {
        int hits = 0;
        for (int i = 1; i <= count; ++i)
            hits += sim.Hits(Url(i));
        return hits;
    }
    bool WaitForHits(int count, int hits) const
    {
        // Polls every 5 ms for at most 4000 rounds, about 20 seconds, then reports whether the
        // count was reached.
        for (int i = 0; i < 4000 && Hits(count) < hits; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Hits(count) >= hits;
    }

    searchsim::SearchSim sim;
    TraceListener traces;
};

struct CallbackLog : IFindWordURLCallBack {
    // Locked because the engine may report from more than one thread while the test reads the log.
    void OnFetchUrl(int context, const char* text) override
    {
        std::lock_guard lock(mutex);
        texts.emplace_back(std::to_string(context) + ":" + text);
    }
    std::mutex mutex;
    std::vector<std::string> texts;
};

using Finder = Released<FIND_WORD_IN_PAGE_QV::IFindWordsInPage>;

Finder MakeFinder(const Texts& words, const Texts& urls, IFindWordURLCallBack* callback = nullptr)
{
    Finder finder(FIND_WORD_IN_PAGE_QV::CreateFindWordsInPage());
    finder->SetWords(&words);
    finder->SetUrls(&urls);
    // Context 5 comes back to the callback and shows up as the "5:" prefix in the log.
    finder->SetCallback(5, callback);
    return finder;
}

TEST(FindWordsInPage, FlagsThePagesThatHoldAFingerprint)
{
    Served served(Pages(25, {2, 5, 21, 25}));
    Finder finder = MakeFinder({Gbk("QQ 88"), Gbk(kFingerprint)}, Urls(25)); // past twenty links too
    EXPECT_EQ(finder->Start(), 1);
    // A second Start on the same object is refused.
    EXPECT_EQ(finder->Start(), 0); // one search per object
    EXPECT_TRUE(finder->Wait());
    std::vector<char> flags;
    finder->GetFoundFlags(&flags);
    std::vector<char> expected(25, 0);
    for (int place : {2, 5, 21, 25})
        expected[place - 1] = 1;
    EXPECT_EQ(flags, expected);
    // With every fetch succeeding, no trace may arrive within 50 ms.
    EXPECT_TRUE(served.traces.WaitForTraces(1, std::chrono::milliseconds(50)).empty());
}

TEST(FindWordsInPage, FetchesThreeAtATime)
{
    Served served(Pages(5, {}));
    for (int i = 1; i <= 5; ++i)
        served.sim.SetFault(Url(i), {.failure = searchsim::Failure::Stall});
    Finder finder = MakeFinder({Gbk(kFingerprint)}, Urls(5));
    ASSERT_EQ(finder->Start(), 1);
    ASSERT_TRUE(served.WaitForHits(5, 3));
    // The pause leaves room for a fourth fetch to show up if the limit were not kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(served.Hits(5), 3);
    finder->Stop();
    EXPECT_FALSE(finder->Wait());
    EXPECT_EQ(served.Hits(5), 3); // nothing more once stopped
}

TEST(FindWordsInPage, PageThatFailsOnceIsFetchedAgain)
{
    Served served(Pages(2, {1}));
    // times = 1: the first request fails and the next one is served, so two hits are expected.
    served.sim.SetFault(Url(1), {.failure = searchsim::Failure::ServerError, .times = 1});
    CallbackLog callback;
    Finder finder = MakeFinder({Gbk(kFingerprint)}, Urls(2), &callback);
    finder->Start();
    EXPECT_TRUE(finder->Wait());
    std::vector<char> flags;
    finder->GetFoundFlags(&flags);
    EXPECT_EQ(flags, (std::vector<char>{1, 0}));
    EXPECT_EQ(served.sim.Hits(Url(1)), 2);
    EXPECT_TRUE(callback.texts.empty());
    EXPECT_TRUE(served.traces.WaitForTraces(1, std::chrono::milliseconds(50)).empty());
}

TEST(FindWordsInPage, PageThatFailsTwiceIsGivenUpAndTraced)
{
    Served served(Pages(2, {1, 2}));
    // Drop fails every request. After two hits the page is given up, and the same text goes to the
    // trace and to the callback.
    served.sim.SetFault(Url(2), {.failure = searchsim::Failure::Drop});
    CallbackLog callback;
    Finder finder = MakeFinder({Gbk(kFingerprint)}, Urls(2), &callback);
    finder->Start();
    EXPECT_TRUE(finder->Wait());
    std::vector<char> flags;
    finder->GetFoundFlags(&flags);
    EXPECT_EQ(flags, (std::vector<char>{1, 0}));
    EXPECT_EQ(served.sim.Hits(Url(2)), 2);
    const CMyString text = Url(2) + Gbk(" 百度抓取3次失败\n");
    EXPECT_EQ(served.traces.WaitForTraces(1), (std::vector<std::string>{text}));
    EXPECT_EQ(callback.texts, (std::vector<std::string>{"5:" + text}));
}

TEST(FindWordsInPage, RedirectTargetsReplaceTheLinks)
{
    searchsim::Scenario scenario = Pages(2, {2});
    // The link answers with a redirect to page 2. GetUrls then returns the target in the link's
    // place, and the callback reports it.
    scenario.AddRedirect("http://www.baidu.com/link?url=two", {.location = Url(2)});
    Served served(std::move(scenario));
    CallbackLog callback;
    Finder finder = MakeFinder({Gbk(kFingerprint)}, {Url(1), "http://www.baidu.com/link?url=two"}, &callback);
    finder->Start();
    EXPECT_TRUE(finder->Wait());
    Texts urls;
    finder->GetUrls(&urls);
    EXPECT_EQ(urls, (Texts{Url(1), Url(2)}));
    EXPECT_EQ(callback.texts, (std::vector<std::string>{"5:" + Url(2)}));
    std::vector<char> flags;
    finder->GetFoundFlags(&flags);
    EXPECT_EQ(flags, (std::vector<char>{0, 1}));
}

TEST(FindWordsInPage, EdgeCasesOfWordsAndLinks)
{
    Served served(Pages(2, {1, 2}));
    {
        Finder finder = MakeFinder({}, Urls(2)); // no words: every page read, none found
        finder->Start();
        EXPECT_TRUE(finder->Wait());
        std::vector<char> flags;
        finder->GetFoundFlags(&flags);
        EXPECT_EQ(flags, (std::vector<char>{0, 0}));
        EXPECT_EQ(served.Hits(2), 2);
    }
    {
        Finder finder = MakeFinder({Gbk(kFingerprint)}, {}); // no links: ends at once
        EXPECT_EQ(finder->Start(), 1);
        EXPECT_TRUE(finder->Wait());
        // Filled in advance to show that the getters clear their output.
        std::vector<char> flags{1};
        Texts urls{"x"};
        finder->GetFoundFlags(&flags);
        finder->GetUrls(&urls);
        EXPECT_TRUE(flags.empty());
        EXPECT_TRUE(urls.empty());
    }
    {
        Finder finder = MakeFinder({Gbk(kFingerprint)}, Urls(2)); // stopped before it started
        finder->Stop();
        EXPECT_EQ(finder->Start(), 0);
        EXPECT_FALSE(finder->Wait());
        // Hits add up over the whole test, and the first block made two, so a count still at 2
        // means this finder fetched nothing.
        EXPECT_EQ(served.Hits(2), 2);
    }
}

using Check360 = Released<C360SEARCH_QV::I360Search>;

// The 360 result page of "kw" lists the pages 1..count.
searchsim::Scenario So360Pages(int count, const std::set<int>& withFingerprint)
{
    searchsim::Scenario scenario = Pages(count, withFingerprint);
    std::vector<searchsim::So360Result> results;
    for (int i = 1; i <= count; ++i)
        results.push_back({.title = "结果", .target = Url(i), .snippet = "摘要",
                           .sitelinks = i == 3 ? std::vector<searchsim::SiteLink>{{"子页", "http://sub.media.cn/"}}
                                               : std::vector<searchsim::SiteLink>{}});
    scenario.Add360Keyword("kw", results);
    return scenario;
}

Check360 MakeCheck()
{
    Check360 check(C360SEARCH_QV::Create360Search());
    check->SetKeyword("kw");
    // A blank fingerprint must not make every result match. Only pages holding the real
    // fingerprint appear in the results below.
    check->AddFingerprint("  ");
    check->AddFingerprint(Gbk(kFingerprint).c_str());
    return check;
}

std::string Result(C360SEARCH_QV::I360Search& check)
{
    // Preset so that an empty result proves GetResult overwrote it.
    CMyString text = "stale";
    EXPECT_TRUE(check.GetResult(&text));
    return text;
}

TEST(So360Search, PlacesOfThePagesThatHoldAFingerprint)
{
    Served served(So360Pages(34, {2, 5, 33}));
    Check360 check = MakeCheck();
    EXPECT_TRUE(check->Start());
    EXPECT_TRUE(check->Wait());
    // Places are the 1-based positions in the result list, joined by commas.
    EXPECT_EQ(Result(*check), "2,5,33"); // past thirty results too
    EXPECT_EQ(served.Hits(34), 34);
}

TEST(So360Search, FetchesFourAtATime)
{
    Served served(So360Pages(10, {}));
    for (int i = 1; i <= 10; ++i)
        served.sim.SetFault(Url(i), {.failure = searchsim::Failure::Stall});
    Check360 check = MakeCheck();
    check->Start();
    ASSERT_TRUE(served.WaitForHits(10, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(served.Hits(10), 4);
    check->Stop();
    EXPECT_FALSE(check->Wait());
    EXPECT_EQ(Result(*check), "");
}

TEST(So360Search, PageThatFailsThreeTimesIsTraced)
{
    Served served(So360Pages(3, {1, 2}));
    // Every request to page 2 fails with status 502, so it is asked for three times and then
    // traced.
    served.sim.SetFault(Url(2), {.failure = searchsim::Failure::ServerError, .status = 502});
    Check360 check = MakeCheck();
    check->Start();
    EXPECT_TRUE(check->Wait());
    EXPECT_EQ(Result(*check), "1");
    EXPECT_EQ(served.sim.Hits(Url(2)), 3);
    EXPECT_EQ(served.traces.WaitForTraces(1), (std::vector<std::string>{Url(2) + Gbk(" 360抓取4次失败\n")}));
}

TEST(So360Search, StopBeforeStartHasNoEffect)
{
    Served served(So360Pages(2, {2}));
    Check360 check = MakeCheck();
    // A Stop before Start is not remembered; the check still runs to the end.
    check->Stop();
    check->Start();
    EXPECT_TRUE(check->Wait());
    EXPECT_EQ(Result(*check), "2");
}

TEST(So360Search, WithoutAResultListTheCheckEndsAtOnce)
{
    for (int results : {0, 1}) { // a single result has no item marked last
        Served served(So360Pages(results, {1}));
        Check360 check = MakeCheck();
        check->Start();
        EXPECT_TRUE(check->Wait());
        EXPECT_EQ(Result(*check), "");
        // Neither zero nor one result makes the check fetch any page.
        EXPECT_EQ(served.Hits(1), 0);
    }
}

} // namespace
