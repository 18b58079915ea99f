// The served pages, read the way the engines' readers read them.
#include "Client.h"
#include "PageProbes.h"

#include "CodePage.h"
#include "SearchSim.h"

#include <gtest/gtest.h>

using namespace searchsim;

namespace {

const std::string kKeyword = "种植牙价格";

// A result recognisable by its rank n: host newsN, page /a/N.html, a date on day N, and the
// keyword in title and snippet.
NaturalResult Result(int rank)
{
    const std::string n = std::to_string(rank);
    return {.title = kKeyword + "第" + n + "篇", .target = "http://news" + n + ".example.cn/a/" + n + ".html",
            .date = "2014-3-" + n, .snippet = "关于" + kKeyword + "的介绍"};
}

// Twelve results: rank 2 has a thumbnail, rank 3 uses the nested-span display, and rank 4 has no
// date. Two top and two right promotions are added, and the markup argument picks which structure
// the top blocks take.
KeywordResults TwelveResults(TopMarkup markup)
{
    KeywordResults results;
    for (int rank = 1; rank <= 12; ++rank)
        results.natural.push_back(Result(rank));
    results.natural[1].withImage = true;
    results.natural[2].display = DisplayMarkup::NestedSpan;
    results.natural[3].date.clear();
    results.top = {{"瑞禾口腔", "http://www.ruihekq.com/zt/1.html", "专家亲诊", ""},
                   {"美雅口腔", "http://www.meiya-kq.com/tg/2.html", "限时优惠", ""}};
    results.right = {{"佰雅齿科", "http://www.baiyakq.cn/tg/3.html", "预约优惠", ""},
                     {"嘉信口腔", "http://www.jiaxin-dental.com/tg/4.html", "正规资质", "www.jiaxin-dental.com/tg"}};
    results.topMarkup = markup;
    return results;
}

TEST(SearchSimPages, KeywordPageFilesEveryPartUnderTheReadersKeys)
{
    Scenario scenario;
    // The same results under two keywords, one per top markup, so both promotion layouts are
    // served.
    scenario.AddKeyword(kKeyword, TwelveResults(TopMarkup::EcFirst));
    scenario.AddKeyword("种植牙", TwelveResults(TopMarkup::PpimTop));
    SearchSim sim(std::move(scenario));
    const Scenario& s = sim.scenario();
    const KeywordResults& results = *s.FindKeyword(kKeyword);

    const Fetched fetched = Get(sim, s.KeywordUrl(kKeyword));
    ASSERT_EQ(fetched.status, 200);
    EXPECT_TRUE(DeclaresUtf8(fetched.body));
    const KeywordPageProbe page = ProbeKeywordPage(fetched.body);

    // Ten natural links under their ranks; the page shows no more than ten.
    ASSERT_EQ(page.naturalLinks.size(), 10u);
    // Keys are rank strings "1" to "10"; values are the redirect links the scenario hands out for
    // each target.
    for (int rank = 1; rank <= 10; ++rank)
        EXPECT_EQ(page.naturalLinks.at(std::to_string(rank)), s.NaturalLink(results.natural[rank - 1].target)) << rank;

    // Address lines: domain and date in the first child's text; the nested
    // span of rank 3 gives nothing; rank 4 has no date.
    EXPECT_EQ(page.naturalTexts.count("3"), 0u);
    // Nine entries: ranks 1 to 10 except rank 3, whose first child is a span and so is refused.
    EXPECT_EQ(page.naturalTexts.size(), 9u);
    EXPECT_NE(page.naturalTexts.at("1").find("news1.example.cn"), std::string::npos);
    EXPECT_EQ(RightMostDate(page.naturalTexts.at("1")), "2014-3-1");
    // Rank 2 has a thumbnail, and its address text must still be the first child.
    EXPECT_EQ(RightMostDate(page.naturalTexts.at("2")), "2014-3-2") << "the thumbnail must not hide the address";
    EXPECT_EQ(RightMostDate(page.naturalTexts.at("4")), "");

    // Top blocks: "ec_url" texts under ids 300N, h3 links under data-click keys 0N.
    ASSERT_EQ(page.topTexts.size(), 2u);
    EXPECT_EQ(page.topTexts.at("3001"), "www.ruihekq.com");
    EXPECT_EQ(page.topTexts.at("3002"), "www.meiya-kq.com");
    ASSERT_EQ(page.links1.size(), 2u);
    // Keys "01" and "02" are the last two characters of each top block's data-click.
    EXPECT_EQ(page.links1.at("01"), s.PromotionLink(results.top[0].target));
    EXPECT_EQ(page.links1.at("02"), s.PromotionLink(results.top[1].target));
    // EcFirst markup has no EC_title anchors, so links2 stays empty.
    EXPECT_TRUE(page.links2.empty());

    // Right blocks bdfs0.., their texts and links.
    EXPECT_EQ(page.rightTexts, (std::map<std::string, std::string>{{"bdfs0", "www.baiyakq.cn"},
                                                                   {"bdfs1", "www.jiaxin-dental.com/tg"}}));
    // Right-block links are keyed by the block's own id.
    EXPECT_EQ(page.links3, (std::map<std::string, std::string>{{"bdfs0", s.PromotionLink(results.right[0].target)},
                                                               {"bdfs1", s.PromotionLink(results.right[1].target)}}));

    // The "ppim" markup: bare span texts and "EC_title" links under data-click keys.
    const KeywordPageProbe ppim = ProbeKeywordPage(Get(sim, s.KeywordUrl("种植牙")).body);
    // In ppim markup the bare spans are keyed by data-click rather than by ancestor id.
    EXPECT_EQ(ppim.topTexts, (std::map<std::string, std::string>{{"01", "www.ruihekq.com"}, {"02", "www.meiya-kq.com"}}));
    EXPECT_EQ(ppim.links2.size(), 2u);
    EXPECT_EQ(ppim.links2.at("02"), s.PromotionLink(results.top[1].target));
    // The ppim layout has no "t ec_nowrap EC_PP" headings, so links1 stays empty.
    EXPECT_TRUE(ppim.links1.empty());

    // A keyword the scenario does not know: a page without results.
    const KeywordPageProbe unknown = ProbeKeywordPage(Get(sim, s.KeywordUrl("没有这个词")).body);
    // Nothing is filed for an unknown keyword, though the page still loads.
    EXPECT_TRUE(unknown.naturalLinks.empty());
    EXPECT_TRUE(unknown.topTexts.empty());
}

TEST(SearchSimPages, ClassicPagesNumberBlocksAcrossPages)
{
    Scenario scenario;
    // Twenty-three results, so page three holds only ranks 21 to 23. Rank 22 gets a thumbnail,
    // whose block nests a table.
    KeywordResults results = TwelveResults(TopMarkup::EcFirst);
    for (int rank = 13; rank <= 23; ++rank)
        results.natural.push_back(Result(rank));
    results.natural[21].withImage = true;
    scenario.AddKeyword(kKeyword, results);
    SearchSim sim(std::move(scenario));
    const Scenario& s = sim.scenario();

    // Page one carries tables 1 to 10, the top promotions 3001 and 3002, and the right div bdfs1.
    const std::string first = Get(sim, s.RankedUrl(kKeyword, 1)).body;
    EXPECT_TRUE(DeclaresUtf8(first));
    for (int id = 1; id <= 10; ++id)
        EXPECT_TRUE(Block(first, "table", std::to_string(id))) << id;
    // Table 11 belongs to page two.
    EXPECT_FALSE(Block(first, "table", "11"));
    EXPECT_TRUE(Block(first, "table", "3001"));
    EXPECT_TRUE(Block(first, "table", "3002"));
    EXPECT_TRUE(Block(first, "div", "bdfs1"));

    // Page 3 (pn=20) is short: 21..23, numbered across pages, no promotions.
    const std::string third = Get(sim, s.RankedUrl(kKeyword, 3)).body;
    const auto block21 = Block(third, "table", "21");
    ASSERT_TRUE(block21);
    // The block numbers run across pages, so table 21 is the twenty-first result, index 20.
    EXPECT_EQ(FirstHref(*block21), s.NaturalLink(results.natural[20].target));
    EXPECT_EQ(RightMostDate(*block21), "2014-3-21");
    const auto block22 = Block(third, "table", "22");
    ASSERT_TRUE(block22);
    EXPECT_NE(block22->find("<img"), std::string::npos);
    // Block 22 must end before block 23 starts, which holds only if Nested counted the inner
    // table.
    EXPECT_EQ(block22->find("id=\"23\""), std::string::npos) << "a nested table must not end the block early";
    EXPECT_EQ(FirstHref(*block22), s.NaturalLink(results.natural[21].target));
    EXPECT_TRUE(Block(third, "table", "23"));
    for (const char* absent : {"1", "2", "20", "24", "3001"})
        EXPECT_FALSE(Block(third, "table", absent)) << absent;
    EXPECT_FALSE(Block(third, "div", "bdfs0"));

    // Page 5 lies beyond the results: a page without blocks.
    const Fetched fifth = Get(sim, s.RankedUrl(kKeyword, 5));
    EXPECT_EQ(fifth.status, 200);
    EXPECT_FALSE(Block(fifth.body, "table", "41"));
}

TEST(SearchSimPages, InclusionQueryAnswersIndexedAndNotIndexed)
{
    const std::string indexed = "http://news.example.cn/a/it's.html";
    // The title carries '&', double quotes and an apostrophe, so FirstAnchorText must decode the
    // entities the page escapes them into.
    const std::string title = "种植牙 & 价格 \"问答\" it's";
    Scenario scenario;
    // The snippet holds an older date. RightMostDate keeps the last date, so the record's own date
    // must come after the snippet in the block.
    scenario.AddIndexed(indexed, {title, "2014-03-07", "发布于2011-5-6的旧文"});
    SearchSim sim(std::move(scenario));
    const Scenario& s = sim.scenario();

    // Asked both as the full URL and without scheme but with a trailing slash; both must find the
    // record, and the link keeps the form that was asked.
    for (const std::string& asked : {indexed, std::string("news.example.cn/a/it's.html/")}) {
        const std::string page = Get(sim, s.InclusionUrl(asked)).body;
        const auto block = Block(page, "table", "1");
        ASSERT_TRUE(block) << asked;
        EXPECT_EQ(FirstAnchorText(*block), title);
        EXPECT_EQ(RightMostDate(*block), "2014-03-07");
        EXPECT_EQ(FirstHref(*block), s.NaturalLink(asked));
    }

    // An unindexed URL gives no table 1 and a not-found message instead.
    const std::string missing = Get(sim, s.InclusionUrl("http://news.example.cn/a/2.html")).body;
    EXPECT_FALSE(Block(missing, "table", "1"));
    EXPECT_NE(missing.find("没有找到"), std::string::npos);
}

TEST(SearchSimPages, So360PageListsItemsBetweenFirstAndLast)
{
    Scenario scenario;
    // Four items: the https one is skipped by the http-only link pattern, and the one with
    // sub-links gives its main URL, not a sub-link.
    scenario.Add360Keyword(kKeyword, {{"第一", "http://a.example.cn/1.html", "摘要", "2014-3-1", {}},
                                      {"加密", "https://b.example.cn/2.html", "摘要", "", {}},
                                      {"官网", "http://www.ruihekq.com/", "摘要", "",
                                       {{"种植牙", "http://www.ruihekq.com/zzy/"}, {"矫正", "http://www.ruihekq.com/jz/"}}},
                                      {"最后", "http://c.example.cn/4.html?a=1&b=2", "摘要", "", {}}});
    scenario.Add360Keyword("只有一条", {{"唯一", "http://a.example.cn/only.html", "", "", {}}});
    SearchSim sim(std::move(scenario));

    const std::string page = Get(sim, sim.scenario().So360Url(kKeyword)).body;
    EXPECT_TRUE(DeclaresUtf8(page));
    EXPECT_EQ(So360Urls(page), (std::vector<std::string>{"http://a.example.cn/1.html", "http://www.ruihekq.com/",
                                                         "http://c.example.cn/4.html?a=1&b=2"}));
    // One result has no "last" item, which a reader takes as no list.
    EXPECT_TRUE(So360Urls(Get(sim, sim.scenario().So360Url("只有一条")).body).empty());
    // An unknown keyword gives a page without the first and last items.
    EXPECT_TRUE(So360Urls(Get(sim, sim.scenario().So360Url("未知")).body).empty());
}

TEST(SearchSimPages, RedirectLinksLeadToMediaPagesInTheirCharset)
{
    const std::string utf8Url = "http://news.example.cn/a/1.html";
    const std::string gbkUrl = "http://bbs.example.com/t/2.html";
    Scenario scenario;
    scenario.AddPage(utf8Url, {.title = "种植牙价格表_京华健康网", .site = "京华健康网", .date = "2014-03-07",
                               .paragraphs = {"正文", "电话：400-660-8765"}, .charset = Charset::Utf8,
                               .delivery = {.gzip = true}});
    scenario.AddPage(gbkUrl, {.title = "种植牙论坛 億", .site = "口腔家论坛", .date = "2014-3-7",
                              .paragraphs = {"地址：建国路88号"}, .charset = Charset::Gbk});
    // A relative 301 hop, then a hop whose status is not given and answers 302.
    scenario.AddRedirect("http://go.example.cn/r/1", {"/r/2", 301});
    scenario.AddRedirect("http://go.example.cn/r/2", {utf8Url});
    SearchSim sim(std::move(scenario));
    const Scenario& s = sim.scenario();

    struct Hop {
        std::string url;
        long status;
        std::string location;
    };
    // Get follows no redirect, so each entry checks one answer. Unknown link tokens and unserved
    // hosts answer 404 with no Location.
    const Hop hops[] = {
        {s.NaturalLink(utf8Url), 302, utf8Url},
        {s.PromotionLink(gbkUrl), 302, gbkUrl},
        {"http://go.example.cn/r/1", 301, "/r/2"},
        {"http://go.example.cn/r/2", 302, utf8Url},
        {"http://www.baidu.com/link?url=not*a*token", 404, ""},
        {"http://elsewhere.example.cn/a/1.html", 404, ""},
    };
    for (const Hop& hop : hops) {
        const Fetched fetched = Get(sim, hop.url);
        EXPECT_EQ(fetched.status, hop.status) << hop.url;
        EXPECT_EQ(HeaderValue(fetched.headers, "Location"), hop.location) << hop.url;
    }

    const Fetched utf8 = Get(sim, utf8Url);
    EXPECT_TRUE(DeclaresUtf8(utf8.body));
    // The Content-Encoding header stays although libcurl already unpacked the body. Without
    // Accept-Encoding the server sends no encoding.
    EXPECT_EQ(HeaderValue(utf8.headers, "Content-Encoding"), "gzip");
    EXPECT_NE(utf8.body.find("电话：400-660-8765"), std::string::npos);
    EXPECT_EQ(TitleElement(utf8.body), "种植牙价格表_京华健康网");
    EXPECT_EQ(HeaderValue(Get(sim, utf8Url, false).headers, "Content-Encoding"), "");

    const Fetched gbk = Get(sim, gbkUrl);
    // The GBK page names its charset only in the Content-Type header, so the meta check fails and
    // no "charset" appears in the body.
    EXPECT_FALSE(DeclaresUtf8(gbk.body));
    EXPECT_EQ(gbk.body.find("charset"), std::string::npos);
    EXPECT_NE(HeaderValue(gbk.headers, "Content-Type").find("GBK"), std::string::npos);
    // The body is raw GBK, so the expected text is turned into GBK bytes with WideToAnsi before
    // searching.
    EXPECT_NE(gbk.body.find(codepage::WideToAnsi(L"建国路88号")), std::string::npos);
    EXPECT_NE(gbk.body.find("\x83\x7C"), std::string::npos) << "億 keeps its 0x7C trail byte";
    EXPECT_EQ(TitleElement(gbk.body), codepage::WideToAnsi(L"种植牙论坛 億"));
}

} // namespace
