/*
 * Tests CResultBlocks, which cuts a result page into natural blocks and promotion blocks by their
 * ids, and tests FindBlock, which finds one tagged block by its id text. Parse is called with the
 * page number first. After that, the Get* calls return links, dates and right-hand texts, and the
 * Find*Position calls return places that match a regex. Once the shared stop flag is set, every
 * call returns false. The last test runs the parser on a page produced by the fixture server,
 * after the same ANSI conversion the engine applies.
 */
#include "BaiduPages.h"
#include "MyString.h"
#include "ResultBlocks.h"
#include "Scenario.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using BAIDUSEARCH_QV::BlockTag;
using BAIDUSEARCH_QV::CResultBlocks;
using BAIDUSEARCH_QV::FindBlock;
using MYSTRING_QV::CMyString;

std::string Natural(int id, const std::string& body = "")
{
    const std::string n = std::to_string(id);
    return "<table cellpadding=\"0\" class=\"result\" id=\"" + n + "\"><tr><td><h3><a href=\"http://r/" + n +
           "\" target=\"_blank\">title " + n + "</a></h3>" + body + "</td></tr></table>\n";
}

// Builds one promotion element of the given tag with class "ec", the given id and a single link.
std::string Promotion(const std::string& tag, const std::string& id, const std::string& link)
{
    return "<" + tag + " class=\"ec\" id=\"" + id + "\"><a href=\"" + link + "\">ad</a></" + tag + ">\n";
}

std::vector<std::string> Texts(const std::vector<CMyString>& list) { return {list.begin(), list.end()}; }

// A reader's page and stop flag with the blocks cut from them.
struct ParsedPage {
    explicit ParsedPage(std::string html, int pageNumber = 1) : page(std::move(html))
    {
        // Keeps Parse's result: here it is true for the page with bdfs right-hand blocks and false
        // for a page one with only top promotions and natural results.
        groupThree = blocks.Parse(pageNumber);
    }

    std::vector<std::string> NaturalLinks() const
    {
        std::vector<CMyString> links;
        EXPECT_TRUE(blocks.GetNaturalLinks(links));
        return Texts(links);
    }

    // Page and stop flag are declared before blocks, so they are initialized before blocks is
    // constructed from them.
    std::string page;
    std::atomic<bool> stopped{false};
    CResultBlocks blocks{page, stopped};
    bool groupThree = false;
};

TEST(ResultBlocks, NaturalAndTopPromotionBlocksOfPageOne)
{
    // Ids 3001 and 3002 fall into the first promotion family, ahead of naturals 1 to 10.
    std::string html = "<html><body>" + Promotion("table", "3001", "http://ad/1") + Promotion("table", "3002", "http://ad/2");
    for (int id = 1; id <= 10; ++id)
        html += Natural(id);
    ParsedPage parsed(html + "</body></html>");

    EXPECT_FALSE(parsed.groupThree);
    std::vector<std::string> want;
    for (int id = 1; id <= 10; ++id)
        want.push_back("http://r/" + std::to_string(id));
    EXPECT_EQ(parsed.NaturalLinks(), want);

    std::vector<CMyString> one, two, three;
    EXPECT_TRUE(parsed.blocks.GetPromotionLinks1(one));
    EXPECT_TRUE(parsed.blocks.GetPromotionLinks2(two));
    EXPECT_TRUE(parsed.blocks.GetPromotionLinks3(three));
    EXPECT_EQ(Texts(one), (std::vector<std::string>{"http://ad/1", "http://ad/2"}));
    // A family with no blocks gives an empty list but still returns true.
    EXPECT_TRUE(two.empty());
    EXPECT_TRUE(three.empty());
}

TEST(ResultBlocks, NaturalListEndsAtTheFirstMissingId)
{
    // Id 3 is missing, so block 4 is never reached.
    ParsedPage parsed(Natural(1) + Natural(2) + Natural(4));
    EXPECT_EQ(parsed.NaturalLinks(), (std::vector<std::string>{"http://r/1", "http://r/2"}));
}

TEST(ResultBlocks, IdTextCarriesItsQuotes)
{
    ParsedPage parsed(Natural(11) + Natural(12));
    EXPECT_TRUE(parsed.NaturalLinks().empty());
    // The id text includes its quotes, so "\"1\"" does not match id="11"; page one expects id 1
    // first, so the list is empty.
    EXPECT_FALSE(FindBlock(BlockTag::Table, "\"1\"", parsed.page, 0));
}

TEST(ResultBlocks, NestedTablesStayInsideTheirBlock)
{
    const std::string nested = "<table><tr><td><table><tr><td>2011-5-6</td></tr></table></td></tr></table>";
    const std::string first = Natural(1, nested);  // ends in a line feed behind its closing tag
    const std::string html = first + "<p>2019-9-9</p>" + Natural(2);
    const auto block = FindBlock(BlockTag::Table, "\"1\"", html, 0);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->start, 0u);
    // The end is the index of the last character of the outer closing tag, which is first.size() -
    // 1 because of the trailing line feed; the inner table's close does not end the block.
    EXPECT_EQ(block->end, first.size() - 1);

    ParsedPage parsed(html);
    std::vector<CMyString> dates;
    EXPECT_TRUE(parsed.blocks.GetNaturalDates(dates));
    // The date in the <p> between the blocks belongs to neither block, so block 2 gets
    // "0000-00-00".
    EXPECT_EQ(Texts(dates), (std::vector<std::string>{"2011-5-6", "0000-00-00"}));
}

TEST(ResultBlocks, BlockWithoutItsClosingTagIsNotFound)
{
    const std::string html = "<table id=\"1\"><tr><td><a href=\"http://r/1\">x</a><table></table>";
    // Without the outer close, the inner "</table>" does not end the block.
    EXPECT_FALSE(FindBlock(BlockTag::Table, "\"1\"", html, 0));
    EXPECT_TRUE(ParsedPage(html).NaturalLinks().empty());
}

TEST(ResultBlocks, LaterPagesCountIdsAcrossPages)
{
    std::string html;
    for (int id = 21; id <= 30; ++id)
        html += Natural(id);
    // Page 3 expects ids starting at 21, so the same markup read as page 1 finds no id 1.
    EXPECT_EQ(ParsedPage(html, 3).NaturalLinks().size(), 10u);
    EXPECT_TRUE(ParsedPage(html, 1).NaturalLinks().empty());
}

TEST(ResultBlocks, FallbackMarkupsOfThePromotionFamilies)
{
    // Div forms of 3001 and 3002 go to family one, and td cells taw0 and taw1 go to family two.
    const std::string html = Promotion("div", "3001", "http://top/1") + Promotion("div", "3002", "http://top/2") +
                             "<table><tr>" + Promotion("td", "taw0", "http://taw/0") +
                             Promotion("td", "taw1", "http://taw/1") + "</tr></table>";
    ParsedPage parsed(html);
    std::vector<CMyString> one, two;
    EXPECT_TRUE(parsed.blocks.GetPromotionLinks1(one));
    EXPECT_TRUE(parsed.blocks.GetPromotionLinks2(two));
    EXPECT_EQ(Texts(one), (std::vector<std::string>{"http://top/1", "http://top/2"}));
    EXPECT_EQ(Texts(two), (std::vector<std::string>{"http://taw/0", "http://taw/1"}));
}

TEST(ResultBlocks, DatesTakeTheRightMostMatch)
{
    // Block 1 holds two dates; the right-most one, 2014-01-02, is kept.
    ParsedPage parsed(Natural(1, "<span>2011-5-6</span> text <span>2014-01-02</span>") + Natural(2, "no date"));
    std::vector<CMyString> dates;
    EXPECT_TRUE(parsed.blocks.GetNaturalDates(dates));
    EXPECT_EQ(Texts(dates), (std::vector<std::string>{"2014-01-02", "0000-00-00"}));
}

TEST(ResultBlocks, RightBlocksGiveTheirLastFontTextAndLinks)
{
    const std::string html = "<div id=\"bdfs0\"><a href=\"http://right/0\"><font size=\"3\">t</font></a>"
                             "<font class=\"EC_url\">www.a.cn</font></div>"
                             "<div id=\"bdfs1\"><div>no link, no font</div></div>";
    ParsedPage parsed(html);
    EXPECT_TRUE(parsed.groupThree);
    std::vector<CMyString> texts, links;
    EXPECT_TRUE(parsed.blocks.GetRightTexts(texts));
    EXPECT_TRUE(parsed.blocks.GetPromotionLinks3(links));
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"www.a.cn", "about:blank"}));
    EXPECT_EQ(Texts(links), (std::vector<std::string>{"http://right/0", "about:blank"}));
}

TEST(ResultBlocks, PositionsByPattern)
{
    const std::string html = Promotion("table", "3001", "http://ad/x") + Promotion("table", "4001", "http://ad/y") +
                             Promotion("table", "4002", "http://ad/z") + Natural(1) + Natural(2, "news.a.cn");
    ParsedPage parsed(html);
    EXPECT_EQ(parsed.blocks.FindNaturalPosition(R"(news\.a\.cn)"), 2);
    EXPECT_EQ(parsed.blocks.FindNaturalPosition("nowhere"), -1);

    int group = 7;
    // The group is an output argument: a hit sets it to 1 here, and a miss sets it to -1,
    // overwriting the 7.
    EXPECT_EQ(parsed.blocks.FindPromotionPosition("ad/z", &group), 2);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(parsed.blocks.FindPromotionPosition("nowhere", &group), -1);
    EXPECT_EQ(group, -1);
    // An invalid regex gives -1.
    EXPECT_EQ(parsed.blocks.FindNaturalPosition("(unclosed"), -1);
}

TEST(ResultBlocks, StoppedReaderAnswersNothing)
{
    ParsedPage parsed(Natural(1));
    // The flag is set after Parse; later calls return false and leave the output list as it was.
    parsed.stopped = true;
    std::vector<CMyString> untouched{CMyString("kept")};
    EXPECT_FALSE(parsed.blocks.Parse(1));
    EXPECT_FALSE(parsed.blocks.GetNaturalLinks(untouched));
    EXPECT_FALSE(parsed.blocks.GetNaturalDates(untouched));
    EXPECT_FALSE(parsed.blocks.GetRightTexts(untouched));
    EXPECT_EQ(Texts(untouched), std::vector<std::string>{"kept"});
}

// The fixture server's own pages, as the engine reads them after the
// conversion to the ANSI code page.
TEST(ResultBlocks, ReadsTheFixtureServersRankedPage)
{
    searchsim::Scenario scenario;
    searchsim::KeywordResults results;
    for (int i = 1; i <= 25; ++i)
        results.natural.push_back({.title = "结果 " + std::to_string(i),
                                   .target = "http://news.example.cn/" + std::to_string(i) + ".html",
                                   .date = "2014-3-" + std::to_string(i % 28 + 1),
                                   .withImage = i % 4 == 0});
    scenario.AddKeyword("种植牙", results);

    // The offset 20 gives page 3, which expects ids 21 to 25; dates[3] is result 24, whose date is
    // 24 % 28 + 1 = 25.
    ParsedPage third(CMyString::Utf8ToAnsi(searchsim::RankedPage(scenario, "种植牙", 20).c_str()), 3);
    const auto links = third.NaturalLinks();
    ASSERT_EQ(links.size(), 5u);  // 21..25
    // Links come out in the engine's redirect form, matching scenario.NaturalLink.
    EXPECT_EQ(links[0], scenario.NaturalLink("http://news.example.cn/21.html"));
    std::vector<CMyString> dates;
    EXPECT_TRUE(third.blocks.GetNaturalDates(dates));
    EXPECT_EQ(std::string(dates[3]), "2014-3-25");
}

} // namespace
