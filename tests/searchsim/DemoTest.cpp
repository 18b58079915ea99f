// The demo's world must hang together: every link leads somewhere, the
// organisation is found, and some of its pages carry fingerprints today.
#include "Client.h"
#include "PageProbes.h"

#include "CodePage.h"
#include "DemoScenario.h"
#include "MediaPage.h"
#include "SearchSim.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace searchsim;

namespace {

// Fixed day for MakeDemo, so the dated results and the counts below do not depend on the clock.
constexpr std::chrono::sys_days kToday{std::chrono::year(2014) / 3 / 7};

// GBK pages are turned into UTF-8 first, so the fingerprint search compares text in the same
// encoding as the source strings.
std::string PageText(const MediaPage& page)
{
    const std::string bytes = MediaPageBytes(page);
    return page.charset == Charset::Gbk ? codepage::WideToUtf8(codepage::AnsiToWide(bytes)) : bytes;
}

// True when any one of the organisation's fingerprints occurs anywhere in the text.
bool HoldsFingerprint(const std::string& text, const DemoOrganisation& organisation)
{
    return std::any_of(organisation.fingerprints.begin(), organisation.fingerprints.end(),
                       [&](const std::string& fingerprint) { return text.find(fingerprint) != std::string::npos; });
}

TEST(SearchSimDemo, DemoWorldHangsTogether)
{
    const Demo demo = MakeDemo(kToday);
    const Scenario& scenario = demo.scenario;
    const DemoOrganisation& organisation = demo.organisation;
    ASSERT_GE(organisation.keywords.size(), 30u);
    const std::vector<std::string> hosts = scenario.ServedHosts();
    const std::set<std::string> served(hosts.begin(), hosts.end());

    // Counters: found pages and dead targets; pages with a fingerprint, and those on the first
    // result page dated today; and first-page results on the organisation's first domain.
    int pages = 0, dead = 0, fingerprinted = 0, fingerprintedToday = 0, ownDomainRanked = 0;
    for (const std::string& keyword : organisation.keywords) {
        const KeywordResults* results = scenario.FindKeyword(keyword);
        ASSERT_TRUE(results) << keyword;
        ASSERT_TRUE(scenario.Find360Keyword(keyword)) << keyword;
        for (size_t i = 0; i < results->natural.size(); ++i) {
            const NaturalResult& result = results->natural[i];
            // Every target host must be served, even when the page behind it is missing on
            // purpose.
            EXPECT_TRUE(served.count(HostOf(result.target))) << result.target;
            const MediaPage* page = scenario.FindPage(RequestKey(result.target));
            if (!page) {
                ++dead;
                continue;
            }
            ++pages;
            if (HoldsFingerprint(PageText(*page), organisation)) {
                ++fingerprinted;
                // Both date spellings count, with and without zero padding, because results use
                // either form.
                if (i < Scenario::kResultsPerPage && (result.date == "2014-3-7" || result.date == "2014-03-07"))
                    ++fingerprintedToday;
            }
            if (i < Scenario::kResultsPerPage && result.target.find(organisation.domains[0]) != std::string::npos)
                ++ownDomainRanked;
        }
    }
    // Dead links must stay under one in twenty pages but must exist; e.g. 200 pages allow at most
    // 9 dead.
    EXPECT_LT(dead * 20, pages) << "a few dead links, not many";
    EXPECT_GT(dead, 0);
    // More than one in ten found pages must carry a fingerprint.
    EXPECT_GT(fingerprinted * 10, pages);
    EXPECT_GT(fingerprintedToday, 3);
    EXPECT_GT(ownDomainRanked, 5);

    // Each URL check must have a page, but only some may be indexed: at least one and not all.
    int indexed = 0;
    for (const UrlCheck& check : organisation.urlChecks) {
        EXPECT_TRUE(scenario.FindPage(RequestKey(check.url))) << check.url;
        indexed += scenario.FindIndexed(check.url) ? 1 : 0;
    }
    EXPECT_GT(indexed, 0);
    EXPECT_LT(indexed, static_cast<int>(organisation.urlChecks.size()));
}

TEST(SearchSimDemo, DemoLinksResolveOverHttp)
{
    Demo demo = MakeDemo(kToday);
    const std::string keyword = demo.organisation.keywords.front();
    // The scenario moves into the server, so the keyword is copied out before the move.
    SearchSim sim(std::move(demo.scenario));

    // The keyword page is read with the DOM probe. Each natural link must answer 302, and its
    // Location must lead to a page or to a deliberate 404 dead link.
    const KeywordPageProbe page = ProbeKeywordPage(Get(sim, sim.scenario().KeywordUrl(keyword)).body);
    ASSERT_FALSE(page.naturalLinks.empty());
    for (const auto& [rank, link] : page.naturalLinks) {
        const Fetched hop = Get(sim, link);
        ASSERT_EQ(hop.status, 302) << rank;
        const long status = Get(sim, HeaderValue(hop.headers, "Location")).status;
        EXPECT_TRUE(status == 200 || status == 404) << rank;
    }
    // Promotion links in the top blocks must always reach a live page, with no dead targets
    // allowed.
    for (const auto& [key, link] : page.links1)
        EXPECT_EQ(Get(sim, HeaderValue(Get(sim, link).headers, "Location")).status, 200) << key;
}

} // namespace
