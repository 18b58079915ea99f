/*
 * Tests Read360ResultList on hand-built result lists and Is360ResultPage on pages from the search
 * simulator. A searchsim::Scenario supplies the keyword results that searchsim::So360Page renders,
 * while VerificationPage and ForeignPage give pages that must not pass as result pages. The local
 * helpers build items, links and pages the same way the page text tests do.
 */
#include "Scenario.h"
#include "So360Page.h"
#include "So360ResultList.h"
#include "StandInPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MYSTRING_QV::CMyString;

// A null id leaves the item unmarked; "first" and "last" bound the list.
std::string So360Item(const char* id, const std::string& inner)
{
    const std::string opening = id ? std::string("<li id=\"") + id + "\" class=\"res-list\">" : "<li class=\"res-list\">";
    return opening + inner + "</li>\n";
}

std::string So360Link(const std::string& url) { return "<h3><a href=\"" + url + "\" target=\"_blank\">t</a></h3>"; }

// Wraps the items in a page with a UTF-8 head and a result list.
std::string So360Page(const std::vector<std::string>& items)
{
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body><ul class=\"result\">";
    for (const std::string& item : items)
        page += item;
    return page + "</ul></body></html>";
}

// Marks go on items 1 and 12 only, and both ends are kept, giving 12 links.
TEST(So360ResultList, ItemsFromFirstToLastInPageOrder)
{
    std::vector<std::string> items;
    for (int i = 1; i <= 12; ++i) {
        const char* id = i == 1 ? "first" : i == 12 ? "last" : nullptr;
        items.push_back(So360Item(id, So360Link("http://r" + std::to_string(i) + ".cn/")));
    }
    const auto links = Read360ResultList(So360Page(items));
    ASSERT_EQ(links.size(), 12u);
    EXPECT_EQ(links.front(), CMyString("http://r1.cn/"));
    EXPECT_EQ(links.back(), CMyString("http://r12.cn/"));
}

// The first item's nested sitelink list must not end it early; the https-only item adds no link,
// so four items yield three.
TEST(So360ResultList, NestedListsDoNotEndAnItem)
{
    const std::string sitelinks = "<ul><li><a href=\"http://s1.cn/\">s</a></li><li><a href=\"http://s2.cn/\">s</a></li></ul>";
    const auto links = Read360ResultList(So360Page({So360Item("first", "<p>no link yet</p>" + sitelinks),
                                                    So360Item(nullptr, "<a href=\"https://tls.cn/\">only https</a>"),
                                                    So360Item(nullptr, So360Link("http://r3.cn/x?a=1")),
                                                    So360Item("last", So360Link("http://r4.cn/"))}));
    // The first item's first http:// anchor is a sitelink; https links are not taken.
    EXPECT_EQ(links, (std::vector<CMyString>{"http://s1.cn/", "http://r3.cn/x?a=1", "http://r4.cn/"}));
}

// Without both marks the reader returns nothing; an unclosed last item stops the list after the
// first link.
TEST(So360ResultList, NoResultsWithoutBothMarkedItems)
{
    EXPECT_TRUE(Read360ResultList(So360Page({So360Item("first", So360Link("http://a.cn/"))})).empty());
    EXPECT_TRUE(Read360ResultList(So360Page({So360Item("last", So360Link("http://a.cn/"))})).empty());
    EXPECT_TRUE(Read360ResultList("").empty());
    // An item that never closes ends the list.
    EXPECT_EQ(Read360ResultList(So360Page({So360Item("first", So360Link("http://a.cn/")),
                                           "<li id=\"last\" class=\"res-list\">" + So360Link("http://b.cn/")})),
              (std::vector<CMyString>{"http://a.cn/"}));
}

// A result page is known by 360's own marks: its result list, or its
// notice that nothing was found.
TEST(So360ResultList, ResultPagesAreKnownBy360sOwnMarks)
{
    // The scenario knows only "kw", with one result, so asking for "none" renders the page that
    // reports nothing found.
    searchsim::Scenario scenario;
    // Designated initializers in the braces require C++20.
    scenario.Add360Keyword("kw", {{.title = "t", .target = "http://a.example.cn/"}});
    const struct {
        const char* what;
        std::string page;
        bool resultPage;
    } cases[] = {
        {"one result", searchsim::So360Page(scenario, "kw"), true},
        {"nothing found", searchsim::So360Page(scenario, "none"), true},
        {"result list", So360Page({So360Item("first", So360Link("http://a.cn/"))}), true},
        {"verification page", searchsim::VerificationPage(true), false},
        {"another site's page", searchsim::ForeignPage(), false},
        {"empty body", "", false},
    };
    // The decision rests on the page text alone: the verification page, another site's page and an
    // empty string all fail.
    for (const auto& c : cases)
        EXPECT_EQ(Is360ResultPage(c.page), c.resultPage) << c.what;
}

} // namespace
