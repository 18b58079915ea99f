#include "BaiduPages.h"
#include "DemoScenario.h"
#include "HtmlTreeCost.h"
#include "Repeated.h"

#include <htmlcxx/html/ParserDom.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

namespace {

// Pages of tags that close in every way the parser knows: in order, out of
// order, in another letter case, never, or without any opening; with
// texts, comments and literal elements between them.
std::string TagSoup(std::mt19937& random)
{
    static const char* const pieces[] = {
        "<a>", "<b>", "<A href=\"x>y\">", "<div id=1>", "<br>", "<br/>", "</a>", "</B>", "</div >", "</i>",
        "text", " ", "<!-- c -->", "<!x>", "<?php ?>", "< a>", "</ a>", "</>", "<script><b></a></script>",
        "<style>p{}</STYLE >", "<textarea></b></textarea>", "<a1>", "</a1>", "<",
    };
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 80);
    std::string page;
    for (int n = length(random); n > 0; --n)
        page += pieces[piece(random)];
    return page;
}

struct Shape {
    std::size_t depth = 0;
    std::size_t nodes = 0;
};

// The shape of the tree the parser really builds.
Shape BuiltShape(const std::string& page)
{
    htmlcxx::HTML::ParserDom parser;
    const tree<htmlcxx::HTML::Node>& built = parser.parseTree(page);
    Shape shape{0, static_cast<std::size_t>(built.size()) - 1};
    for (auto it = built.begin(); it != built.end(); ++it)
        shape.depth = std::max(shape.depth, static_cast<std::size_t>(built.depth(it)));
    return shape;
}

// Flattening lifts nodes after they were made, so the built tree may be
// shallower than the nesting reached while building it, never deeper.
TEST(HtmlTreeCost, NodesAreThoseOfTheBuiltTreeAndNoneLiesDeeper)
{
    std::mt19937 random(20140307);
    for (int round = 0; round < 2000; ++round) {
        const std::string page = TagSoup(random);
        const HtmlTreeCost cost = HtmlTreeCost::Of(page);
        const Shape built = BuiltShape(page);
        ASSERT_EQ(cost.nodes, built.nodes) << page;
        ASSERT_LE(built.depth, cost.depth) << page;
    }
}

TEST(HtmlTreeCost, DepthIsTheDeepestNesting)
{
    struct Case {
        const char* page;
        std::size_t depth;
    };
    const Case cases[] = {
        {"", 0},
        {"text", 1},
        {"<a><b><c>", 3},
        {"<a><b>x</b></a><i>", 3},
        {"<a><b><c>x</a>y", 4}, // x was four deep before the end tag lifted it
        {"<a></b>", 2},         // the unmatched end tag stays, as a comment in a
        {"<script><a><b><c></script>", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlTreeCost::Of(c.page).depth, c.depth) << c.page;
}

TEST(HtmlTreeCost, StepsCountWalksAndFlattening)
{
    struct Case {
        std::string page;
        std::size_t steps;
    };
    const Case cases[] = {
        {"<a><b></b></a>", 2},
        {"<a><b>x</a>", 1 + 1 + 1},               // b walked and its text moved, then a
        {"<a><b><c>x</a>", (1 + 1) + (1 + 2) + 1}, // c hands its text to b, b hands both up
        {"<a><b></i>", 2},                         // no i: the walk passes both
        {"x</i>", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlTreeCost::Of(c.page).steps, c.steps) << c.page;
}

TEST(HtmlTreeCost, ResultPagesAreAffordableAndHostileNestingIsNot)
{
    const std::string result = "<div id=\"1\"><h3 class=\"t\"><a href=\"http://l/1\">t</a></h3></div>";
    struct Case {
        const char* name;
        std::string page;
        bool affordable;
    };
    const Case cases[] = {
        {"a result 990 unclosed tags deep", Repeated("<br>", 990) + result, true},
        {"a thousand results in one block", "<div>" + Repeated(result, 1000) + "</div>", true},
        {"140,000 unclosed a", Repeated("<a>", 140000), false},
        {"600,000 levels", Repeated("<div><span>", 300000), false},
        {"end tags matching nothing", Repeated("<a>", 900) + Repeated("</b>", 20000), false},
        {"blocks of unclosed tags flattened", Repeated("<div>" + Repeated("<p>x", 900) + "</div>", 20), false},
        {"a million small nodes", Repeated("x<!>", 500000), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlTreeCost::Of(c.page).Affordable(), c.affordable) << c.name;
}

TEST(HtmlTreeCost, EveryDemoKeywordPageIsAffordable)
{
    const searchsim::Demo demo = searchsim::MakeDemo(std::chrono::sys_days{std::chrono::year{2014} / 3 / 7});
    for (const auto& [keyword, results] : demo.scenario.keywords()) {
        for (const std::string& page : {searchsim::KeywordPage(demo.scenario, keyword),
                                        searchsim::RankedPage(demo.scenario, keyword, 0)})
            EXPECT_TRUE(HtmlTreeCost::Of(page).Affordable()) << keyword;
    }
}

} // namespace
