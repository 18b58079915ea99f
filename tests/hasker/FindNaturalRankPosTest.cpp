/*
 * Tests the resolver that follows each link in a list and reports the 1-based place of the first
 * link whose redirect leads to a given URL, or -1. Each test builds a searchsim scenario, serves
 * it through ServedScenario, and may inject latency or stalls on single links with sim.SetFault.
 * The resolver is driven in a fixed order: SetUrls, Start with the URL to look for, Wait, then
 * GetMatchIndex. The server's hit counts show which links were fetched.
 */
#include "FindNaturalRankPos.h"
#include "Released.h"
#include "ServedScenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using BAIDUSEARCH_QV::CreateFindNaturalRankPos;
using BAIDUSEARCH_QV::IFindNaturalRankPos;
using MYSTRING_QV::CMyString;
using searchsim::Scenario;

std::string Target(int n) { return "http://news.example.cn/" + std::to_string(n) + ".html"; }

// Links in the engine's redirect form, each leading to Target(n) unless a
// test redirects it elsewhere.
std::vector<CMyString> Links(const Scenario& scenario, int count, int first = 1)
{
    std::vector<CMyString> links;
    // Links(s, 3) gives the redirects to Target(1..3), so the link at vector index k is place k +
    // 1, and a match on Target(2) is place 2.
    for (int n = first; n < first + count; ++n)
        links.emplace_back(scenario.NaturalLink(Target(n)));
    return links;
}

int Resolve(const std::vector<CMyString>& links, const char* url)
{
    Released<IFindNaturalRankPos> resolver(CreateFindNaturalRankPos());
    resolver->SetUrls(links);
    // Wait returns only once the search has ended, so the index read next is final.
    resolver->Start(url);
    resolver->Wait();
    return resolver->GetMatchIndex();
}

TEST(FindNaturalRankPos, LowestMatchingPlaceWins)
{
    Scenario scenario;
    scenario.AddPage(Target(2), {.title = "two"});
    std::vector<CMyString> links = Links(scenario, 10);
    // Place 5 also leads to Target(2); the expected 2 shows that the lowest matching place wins.
    links[4] = scenario.NaturalLink(Target(2));  // link 5 leads there too
    // The links are built from the scenario before it is moved into the server.
    ServedScenario served(std::move(scenario));
    EXPECT_EQ(Resolve(links, Target(2).c_str()), 2);
}

TEST(FindNaturalRankPos, SettledPlaceEndsTheSearchAtOnce)
{
    Scenario scenario;
    const std::vector<CMyString> links = Links(scenario, 3);
    ServedScenario served(std::move(scenario));
    // Link 1 ends first; link 2 matches; link 3 never answers and is not
    // waited for once place 2 is settled.
    served.sim.SetFault(links[1], {.latency = std::chrono::milliseconds(200)});
    // This link stalls forever, so the test would hang if the resolver waited for every link.
    served.sim.SetFault(links[2], {.failure = searchsim::Failure::Stall});
    EXPECT_EQ(Resolve(links, Target(2).c_str()), 2);
}

TEST(FindNaturalRankPos, SchemeAndClosingSlashAreAddedBeforeComparing)
{
    struct Case {
        const char* target;  // where the link's last redirect leads
        const char* url;
        int want;
    };
    // Surrounding spaces are trimmed and a missing closing slash on either side does not matter,
    // but letter case does: "H.EXAMPLE/A" gives -1.
    const Case cases[] = {
        {"http://h.example/a", "h.example/a", 1},
        {"http://h.example/a/", "h.example/a", 1},
        {"http://h.example/a", "  http://h.example/a/ ", 1},
        {"http://h.example/a", "H.EXAMPLE/A", -1},
        {"http://h.example/a", "h.example/b", -1},
    };
    Scenario scenario;
    ServedScenario served(std::move(scenario));
    for (const Case& c : cases) {
        // The scenario was moved into the server, so links are made through served.sim.scenario();
        // one link per case means a match is place 1.
        const std::vector<CMyString> links{CMyString(served.sim.scenario().NaturalLink(c.target))};
        EXPECT_EQ(Resolve(links, c.url), c.want) << c.target << " vs " << c.url;
    }
}

TEST(FindNaturalRankPos, LinkThatAnswersWithoutRedirectNeverMatches)
{
    Scenario scenario;
    scenario.AddPage(Target(1), {.title = "one"});
    ServedScenario served(std::move(scenario));
    // A plain link, not in redirect form, is fetched once but still gives -1, because only a
    // redirect's destination is compared.
    EXPECT_EQ(Resolve({CMyString(Target(1))}, Target(1).c_str()), -1);
    EXPECT_EQ(served.sim.Hits(Target(1)), 1);
}

TEST(FindNaturalRankPos, NoLinksNoPlace)
{
    ServedScenario served{Scenario()};
    // An empty list gives -1 without fetching anything.
    EXPECT_EQ(Resolve({}, Target(1).c_str()), -1);
    EXPECT_EQ(served.sim.TotalHits(), 0);
}

TEST(FindNaturalRankPos, FollowsAtMostTwentyLinks)
{
    Scenario scenario;
    const std::vector<CMyString> links = Links(scenario, 25);
    ServedScenario served(std::move(scenario));
    // Target(22) is place 22, past the first twenty, so it is never reached; exactly 20 redirect
    // requests are made.
    EXPECT_EQ(Resolve(links, Target(22).c_str()), -1);
    EXPECT_EQ(served.sim.Hits("http://www.baidu.com/link*"), 20);
}

TEST(FindNaturalRankPos, WatchdogAbortsAHangingLink)
{
    // Set before the resolver is created and cleared at the end so later tests run at normal
    // speed.
    setenv("VORN_TIME_DIVISOR", "30", 1);  // stale after 1 s, checked every 100 ms
    Scenario scenario;
    const std::vector<CMyString> links = Links(scenario, 3);
    ServedScenario served(std::move(scenario));
    served.sim.SetFault(links[0], {.failure = searchsim::Failure::Stall});
    EXPECT_EQ(Resolve(links, Target(2).c_str()), 2);
    // The stalled first link was requested only once: it is aborted, not tried again.
    EXPECT_EQ(served.sim.Hits(links[0]), 1);
    unsetenv("VORN_TIME_DIVISOR");
}

TEST(FindNaturalRankPos, StopOrReleaseBeforeStartIsHarmless)
{
    Scenario scenario;
    const std::vector<CMyString> links = Links(scenario, 3);
    ServedScenario served(std::move(scenario));

    // A resolver that is created and released at once, never used.
    CreateFindNaturalRankPos()->Release();

    Released<IFindNaturalRankPos> resolver(CreateFindNaturalRankPos());
    // Stopping before SetUrls and Start still counts for the later Start.
    resolver->Stop();
    resolver->Wait();
    resolver->SetUrls(links);
    resolver->Start(Target(1).c_str());  // the stop holds: nothing is fetched
    resolver->Wait();
    EXPECT_EQ(resolver->GetMatchIndex(), -1);
    EXPECT_EQ(served.sim.TotalHits(), 0);
}

TEST(FindNaturalRankPos, StopEndsStalledFetchesAtOnce)
{
    Scenario scenario;
    const std::vector<CMyString> links = Links(scenario, 10);
    ServedScenario served(std::move(scenario));
    // The pattern makes every redirect request stall.
    served.sim.SetFault("http://www.baidu.com/link*", {.failure = searchsim::Failure::Stall});

    Released<IFindNaturalRankPos> resolver(CreateFindNaturalRankPos());
    resolver->SetUrls(links);
    resolver->Start(Target(1).c_str());
    while (served.sim.TotalHits() < 3)  // three fetches hang in the server
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Stop is called from a second thread while this one is blocked in Wait; the final count of 3
    // shows that no fetch starts after the three already in flight.
    std::thread stopper([&] { resolver->Stop(); });
    resolver->Wait();  // would hang for good without the stop
    stopper.join();
    EXPECT_EQ(resolver->GetMatchIndex(), -1);
    EXPECT_EQ(served.sim.TotalHits(), 3);
}

} // namespace
