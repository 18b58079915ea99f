/*
 * Checks how CBaiduResultPage reads a result page. Natural results are found by their numeric
 * block id, with links, address lines and dates; promotions are found by exact class sets, with a
 * side and a position; and the page as a whole is judged to be a result page or not. Small
 * hand-built pages pin single rules, such as exact class matching, how far up an id is sought and
 * which date is taken. Pages from the searchsim fixture server check the same readings on whole
 * pages. Empty, odd or deeply nested input must give empty lists and -1 positions.
 */
#include "BaiduPages.h"
#include "BaiduResultPage.h"
#include "HttpServer.h"
#include "Repeated.h"
#include "Scenario.h"
#include "StandInPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MYSTRING_QV::CMyString;
using Texts = std::vector<CMyString>;

// Builds one natural result: a div with the numeric id, an h3 of class t holding the link, and a
// c-showurl span holding the address line, which positions and dates are read from.
std::string Natural(const std::string& id, const std::string& link, const std::string& address)
{
    return "<div class=\"result c-container \" id=\"" + id + "\"><h3 class=\"t\"><a href=\"" + link +
           "\" target=\"_blank\">title</a></h3><div class=\"c-abstract\">text</div>"
           "<div class=\"f13\"><span class=\"c-showurl\">" + address + "</span></div></div>\n";
}

// Wraps the body in a minimal html page, so each test writes only its result blocks.
CBaiduResultPage Parsed(const std::string& body)
{
    CBaiduResultPage page;
    page.Parse("<html><head><title>t</title></head><body><div id=\"wrapper\">" + body + "</div></body></html>");
    return page;
}

TEST(BaiduResultPage, NaturalResultsComeInNumericOrder)
{
    std::string body;
    // Ids arrive out of order and must come back in numeric order, so 10 is last rather than after
    // 1. The own host is at ids 2 and 10, and the position found is the lower one, 2. The &nbsp;
    // separates each address from its date, so the tenth date is that of id 10.
    for (int id : {10, 2, 1, 9, 3, 4, 5, 6, 7, 8}) {
        const std::string n = std::to_string(id);
        const std::string host = id == 2 || id == 10 ? "www.own.cn" : "site" + n + ".com";
        body += Natural(n, "http://l/" + n, host + "/page&nbsp;2014-3-" + n);
    }
    const CBaiduResultPage page = Parsed(body);
    const Texts links = page.NaturalLinks();
    ASSERT_EQ(links.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(links[i], CMyString("http://l/" + std::to_string(i + 1)));
    EXPECT_EQ(page.FindNaturalPosition("own.cn"), 2);
    EXPECT_EQ(page.FindNaturalPosition("nowhere.cn"), -1);
    EXPECT_EQ(page.NaturalDates()[9], CMyString("2014-3-10"));
}

TEST(BaiduResultPage, ResultWithoutIdWithinFiveAncestorsGivesNoAddress)
{
    // The address line sits six elements below the block that has the id.
    const std::string deep = "<div id=\"1\"><div><div><div><div><div><span class=\"c-showurl\">deep.com/x</span>"
                             "</div></div></div></div></div></div>";
    // The nearby block's id is the fifth ancestor of its address span, so it is found at its id,
    // 2; the deep block's id is the sixth and is not found.
    const std::string nearby = "<div id=\"2\"><div><div><div><div><span class=\"c-showurl\">near.com/x</span>"
                               "</div></div></div></div></div>";
    const CBaiduResultPage page = Parsed(deep + nearby);
    EXPECT_EQ(page.FindNaturalPosition("deep.com"), -1);
    EXPECT_EQ(page.FindNaturalPosition("near.com"), 2);
}

TEST(BaiduResultPage, TitleWithoutParentIdIsFiledUnderTheEmptyKeyOnce)
{
    // Both titles outside any id block file under the empty key, which sorts before "1". Only the
    // first of them is kept, so x comes first, then the numbered result.
    const std::string body = Natural("1", "http://l/1", "a.com") + "<div><h3 class=\"t\"><a href=\"http://l/x\">x</a></h3></div>" +
                             "<p><h3 class=\"t\"><a href=\"http://l/y\">y</a></h3></p>";
    EXPECT_EQ(Parsed(body).NaturalLinks(), (Texts{"http://l/x", "http://l/1"}));
}

TEST(BaiduResultPage, AddressWrappedInAFurtherSpanGivesNothing)
{
    const std::string body = "<div id=\"1\"><span class=\"c-showurl\"><span>wrapped.com</span></span></div>"
                             "<div id=\"2\"><span class=\"c-showurl\">plain.com/a 2014-03-07</span></div>";
    // An address wrapped in an inner span gives neither a position nor a date, so only the date of
    // block 2 comes back.
    const CBaiduResultPage page = Parsed(body);
    EXPECT_EQ(page.FindNaturalPosition("wrapped.com"), -1);
    EXPECT_EQ(page.FindNaturalPosition("plain.com"), 2);
    EXPECT_EQ(page.NaturalDates(), (Texts{"2014-03-07"}));
}

TEST(BaiduResultPage, DateIsTheRightMostInTheAddressLine)
{
    // The date is the rightmost year-month-day run in the address line, so a date inside the path
    // loses to the one after it, and a run can start right after a dash, as in the third case. The
    // last two cases give the placeholder 0000-00-00.
    const struct {
        const char* address;
        const char* date;
    } cases[] = {
        {"www.a.com/news/1.html 2014-3-7", "2014-3-7"},
        {"www.a.com/2013-12-30/1.html 2014-3-7", "2014-3-7"},
        {"www.a.com/2020-20-2020-1-1", "2020-1-1"},
        {"www.a.com/news/1.html", "0000-00-00"},
        {"www.a.com/1999-3-7", "0000-00-00"},
    };
    for (const auto& c : cases) {
        const CBaiduResultPage page = Parsed(Natural("1", "http://l/1", c.address));
        EXPECT_EQ(page.NaturalDates(), (Texts{c.date})) << c.address;
    }
}

TEST(BaiduResultPage, PromotionSideAndPositionComeFromTheKey)
{
    const std::string top = "<div id=\"3001\" class=\"EC_result ec_pp_f ec_pp_top ec_first\" data-click=\"ec_pos_01\">"
                            "<h3 class=\"t ec_nowrap EC_PP\"><a href=\"http://p/1\">p</a></h3>"
                            "<div class=\"ec_meta\"><span class=\"ec_url\">www.top.cn</span></div></div>";
    const std::string right = "<div class=\"EC_result EC_im EC_fr EC_PP  EC_idea1017 \" id=\"bdfs2\">"
                              "<a href=\"http://p/r\">r</a><br><font class=\"EC_url\">www.right.cn</font></div>";
    // The top block's data-click ec_pos_01 reads as position 1 on side 1, and the right block's id
    // bdfs2 reads as position 3 on side 2. A miss returns -1 and also sets the side to -1.
    const CBaiduResultPage page = Parsed(top + right);
    int side = 0;
    EXPECT_EQ(page.FindPromotionPosition("top.cn", &side), 1);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(page.FindPromotionPosition("right.cn", &side), 3);
    EXPECT_EQ(side, 2);
    EXPECT_EQ(page.FindPromotionPosition("none.cn", &side), -1);
    EXPECT_EQ(side, -1);
    EXPECT_EQ(page.PromotionLinks1(), (Texts{"http://p/1"}));
    EXPECT_EQ(page.PromotionLinks3(), (Texts{"http://p/r"}));
}

TEST(BaiduResultPage, ClassValuesMatchWholeAndExactly)
{
    // Without its trailing blank the right-column class is another class.
    const std::string body = "<div class=\"EC_result EC_im EC_fr EC_PP  EC_idea1017\" id=\"bdfs0\"><a href=\"http://p/0\">0</a></div>"
                             "<div class=\"EC_result EC_im EC_fr EC_PP EC_idea1017 \" id=\"bdfs1\"><a href=\"http://p/1\">1</a></div>"
                             "<div class=\"EC_result EC_im EC_fr EC_PP  EC_idea1017 \" id=\"bdfs2\"><a href=\"http://p/2\">2</a></div>"
                             "<div id=\"1\"><span class=\"C-showurl\">upper.com</span></div>";
    // Only bdfs2 carries the exact right-column class string, with both its double blank and its
    // trailing blank, so only its link is listed. C-showurl with a capital C is not the address
    // class either.
    const CBaiduResultPage page = Parsed(body);
    EXPECT_EQ(page.PromotionLinks3(), (Texts{"http://p/2"}));
    EXPECT_EQ(page.FindNaturalPosition("upper.com"), -1);
}

TEST(BaiduResultPage, ShortOrMissingClickKeysAreReadSafely)
{
    // A one-character data-click is the whole key; a block without one files
    // under the empty key, whose position reads as 0.
    const std::string body = "<div class=\"EC_mr15 EC_ppim_top ec_pp_f EC_result\" data-click=\"7\">"
                             "<a class=\"EC_title\" href=\"http://p/7\">t</a><p><span>www.seven.cn</span></p></div>"
                             "<div class=\"EC_mr15 EC_ppim_top ec_pp_f EC_result\">"
                             "<a class=\"EC_title\" href=\"http://p/x\">t</a><p><span>www.blank.cn</span></p></div>";
    // The block without data-click files under the empty key, which sorts first, so its link leads
    // the list. Its position reads 0 on side 1, while the key "7" reads as 7.
    const CBaiduResultPage page = Parsed(body);
    EXPECT_EQ(page.PromotionLinks2(), (Texts{"http://p/x", "http://p/7"}));
    int side = 0;
    EXPECT_EQ(page.FindPromotionPosition("seven.cn", &side), 7);
    EXPECT_EQ(page.FindPromotionPosition("blank.cn", &side), 0);
    EXPECT_EQ(side, 1);
}

TEST(BaiduResultPage, PageWithoutResultsGivesEmptyLists)
{
    // Empty text, text without tags, and an id block without a title all give nothing.
    for (const char* text : {"", "not html at all", "<html><body><div id=\"1\"><p>x</p></div></body></html>"}) {
        CBaiduResultPage page;
        page.Parse(text);
        EXPECT_TRUE(page.NaturalLinks().empty());
        EXPECT_TRUE(page.NaturalDates().empty());
        EXPECT_TRUE(page.PromotionLinks1().empty());
        EXPECT_EQ(page.FindNaturalPosition("a.com"), -1);
    }
}

// The parser would nest each of these as deep as it is long, or walk the
// whole nesting for every end tag; the page reads as one without results.
TEST(BaiduResultPage, PagesNestedBeyondAnyResultPageGiveEmptyLists)
{
    const std::string result = Natural("1", "http://l/1", "a.com");
    // Two pages open 140000 and 600000 tags before the result; the third opens 999 tags and then
    // closes 100000 tags that were never opened.
    const std::string pages[] = {
        Repeated("<a>", 140000) + result,
        Repeated("<a>", 600000) + result,
        Repeated("<a>", 999) + Repeated("</b>", 100000) + result,
    };
    for (const std::string& text : pages) {
        CBaiduResultPage page;
        page.Parse(text);
        EXPECT_TRUE(page.NaturalLinks().empty());
        EXPECT_EQ(page.FindNaturalPosition("a.com"), -1);
    }
}

TEST(BaiduResultPage, AResultBelowHundredsOfUnclosedTagsIsRead)
{
    // Unlike the pages above, 900 unclosed br tags before the result still leave it readable at
    // position 1.
    const CBaiduResultPage page = Parsed(Repeated("<br>", 900) + Natural("1", "http://l/1", "a.com"));
    EXPECT_EQ(page.NaturalLinks(), (Texts{"http://l/1"}));
    EXPECT_EQ(page.FindNaturalPosition("a.com"), 1);
}

// The fixture server's keyword page, as the engine would read it.
TEST(BaiduResultPage, ReadsTheFixtureServersKeywordPage)
{
    searchsim::Scenario scenario;
    searchsim::KeywordResults results;
    // Twelve natural results are served: result 3 has a date, result 4 a thumbnail, and result 5
    // its address in a nested span. Only ten links are read, so result 11 is not found. Dates come
    // one for each address line read, so result 5 gives none and nine remain, with the placeholder
    // for result 1 and result 3's date third.
    for (int i = 1; i <= 12; ++i) {
        results.natural.push_back({.title = "news " + std::to_string(i),
                                   .target = "http://news" + std::to_string(i) + ".example.cn/a.html",
                                   .date = i == 3 ? "2014-3-7" : "",
                                   .display = i == 5 ? searchsim::DisplayMarkup::NestedSpan : searchsim::DisplayMarkup::Text,
                                   .withImage = i == 4});
    }
    results.top = {{.title = "ad one", .target = "http://ad1.example.cn/"}, {.title = "ad two", .target = "http://ad2.example.cn/"}};
    results.right = {{.title = "r0", .target = "http://r0.example.cn/"}, {.title = "r1", .target = "http://r1.example.cn/"}};
    scenario.AddKeyword("kw", results);
    CBaiduResultPage page;
    page.Parse(CMyString::Utf8ToAnsi(searchsim::KeywordPage(scenario, "kw").c_str()));

    const Texts links = page.NaturalLinks();
    ASSERT_EQ(links.size(), 10u);
    // Links come back in the scenario's NaturalLink form of each target, not as the targets
    // themselves.
    EXPECT_EQ(links[0], CMyString(scenario.NaturalLink("http://news1.example.cn/a.html")));
    EXPECT_EQ(links[9], CMyString(scenario.NaturalLink("http://news10.example.cn/a.html")));
    EXPECT_EQ(page.FindNaturalPosition("news4.example.cn"), 4);  // a result with a thumbnail
    EXPECT_EQ(page.FindNaturalPosition("news5.example.cn"), -1); // its address is in a nested span
    EXPECT_EQ(page.FindNaturalPosition("news11.example.cn"), -1);
    const Texts dates = page.NaturalDates();
    ASSERT_EQ(dates.size(), 9u); // one address line fewer than links
    EXPECT_EQ(dates[2], CMyString("2014-3-7"));
    EXPECT_EQ(dates[0], CMyString("0000-00-00"));

    // Top and right promotions both come in the scenario's PromotionLink form; ad2 is second on
    // side 1 and r1 is second on side 2.
    EXPECT_EQ(page.PromotionLinks1(), (Texts{scenario.PromotionLink("http://ad1.example.cn/"),
                                             scenario.PromotionLink("http://ad2.example.cn/")}));
    EXPECT_EQ(page.PromotionLinks3(), (Texts{scenario.PromotionLink("http://r0.example.cn/"),
                                             scenario.PromotionLink("http://r1.example.cn/")}));
    int side = 0;
    EXPECT_EQ(page.FindPromotionPosition("ad2.example.cn", &side), 2);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(page.FindPromotionPosition("r1.example.cn", &side), 2);
    EXPECT_EQ(side, 2);
}

// A result page is known by Baidu's own marks, not by what the reader
// finds: another site's page may hold titled links, a result page may hold
// none.
TEST(BaiduResultPage, ResultPagesAreKnownByBaidusOwnMarks)
{
    searchsim::Scenario scenario;
    scenario.AddKeyword("kw", {.natural = {{.title = "n", .target = "http://n.example.cn/"}}});
    const struct {
        const char* what;
        std::string page;
        bool resultPage;
    } cases[] = {
        {"keyword page", searchsim::KeywordPage(scenario, "kw"), true},
        {"nothing found", searchsim::KeywordPage(scenario, "none"), true},
        {"ranked page", searchsim::RankedPage(scenario, "kw", 0), true},
        {"not indexed", searchsim::InclusionPage(scenario, "http://n.example.cn/x"), true},
        {"result block alone", Natural("1", "http://l/1", "a.com"), true},
        {"verification page", searchsim::VerificationPage(false), false},
        {"another site's page", searchsim::ForeignPage(), false},
        {"error page", searchsim::StatusPage(502, "nginx"), false},
        {"empty body", "", false},
        {"block without a number", "<div class=\"result\" id=\"top\"><p>x</p></div>", false},
        {"nested beyond any result page", Repeated("<a>", 140000) + Natural("1", "http://l/1", "a.com"), false},
    };
    for (const auto& c : cases) {
        CBaiduResultPage page;
        page.Parse(CMyString::Utf8ToAnsi(c.page.c_str()));
        EXPECT_EQ(page.IsResultPage(), c.resultPage) << c.what;
    }
    CBaiduResultPage portal;
    portal.Parse(CMyString::Utf8ToAnsi(searchsim::ForeignPage().c_str()));
    EXPECT_FALSE(portal.NaturalLinks().empty()); // what would have been stored as results
}

TEST(BaiduResultPage, ReadsTheFixtureServersPpimPromotions)
{
    searchsim::Scenario scenario;
    searchsim::KeywordResults results;
    results.natural = {{.title = "n", .target = "http://n.example.cn/"}};
    results.top = {{.title = "a", .target = "http://pa.example.cn/"}, {.title = "b", .target = "http://pb.example.cn/"}};
    // With PpimTop markup the top promotions are expected in PromotionLinks2, the same list the
    // data-click test above reads, with pb second on side 1.
    results.topMarkup = searchsim::TopMarkup::PpimTop;
    scenario.AddKeyword("kw", results);
    CBaiduResultPage page;
    page.Parse(CMyString::Utf8ToAnsi(searchsim::KeywordPage(scenario, "kw").c_str()));
    EXPECT_EQ(page.PromotionLinks2(), (Texts{scenario.PromotionLink("http://pa.example.cn/"),
                                             scenario.PromotionLink("http://pb.example.cn/")}));
    int side = 0;
    EXPECT_EQ(page.FindPromotionPosition("pb.example.cn", &side), 2);
    EXPECT_EQ(side, 1);
}

} // namespace
