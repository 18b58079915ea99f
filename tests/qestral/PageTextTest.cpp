/*
 * Tests three pieces of page handling: spotting a UTF-8 declaration and converting a page between
 * its own charset and the program's code page, matching fingerprint words against page text, and
 * reading result links out of a search result list. Pages are built by hand in either encoding;
 * the Gbk helper turns a UTF-8 literal into the code page so a test can hold the same text both
 * ways. The So360 helpers build result items and pages whose marked first and last items bound the
 * list that Read360ResultList reads.
 */
#include "FingerprintMatcher.h"
#include "PageText.h"
#include "So360ResultList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MYSTRING_QV::CMyString;
using Words = std::vector<CMyString>;

// Turns a UTF-8 source literal into the program's ANSI code page through CMyString::Utf8ToAnsi.
CMyString Gbk(const char* utf8) { return CMyString::Utf8ToAnsi(utf8); }

// A page counts as UTF-8 only when a charset=utf-8 declaration lies inside a head that closes; as
// the second case shows, tag and value case do not matter and quotes are optional, while the same
// words in the body or before the head are ignored.
TEST(PageText, Utf8OnlyWhenTheHeadDeclaresIt)
{
    const struct {
        const char* page;
        bool utf8;
    } cases[] = {
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /></head><body></body>", true},
        {"<HTML><HEAD>\n<META charset=UTF-8>\n<title>x</title></HEAD>", true},
        {"<head><meta charset=\"utf-8\"></head>", true},
        {"<head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=7\"></head><body>charset=utf-8</body>", false},
        {"<head><meta charset=\"gbk\"></head>", false},
        {"<meta charset=\"utf-8\"><head></head>", false},    // not inside the head
        {"<head><meta charset=\"utf-8\">", false},            // the head never ends
        {"<body><p>charset=utf-8</p></body>", false},
    };
    // Streaming the page into the failure message shows which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(DeclaresUtf8(c.page), c.utf8) << c.page;
}

// Each conversion touches only a page in the other encoding, so it leaves a page already in its
// target encoding byte for byte as it was.
TEST(PageText, PagesAreConvertedFromTheirOwnCharset)
{
    // The source literal is UTF-8, so this page's bytes agree with its own declaration.
    const CMyString utf8Page = "<head><meta charset=\"utf-8\"></head><p>电话</p>";
    const CMyString gbkPage = "<head></head><p>" + Gbk("电话") + "</p>";
    // The head and its declaration pass through unchanged; only the non-ASCII text changes
    // encoding.
    EXPECT_EQ(PageAsAnsi(utf8Page), CMyString("<head><meta charset=\"utf-8\"></head><p>" + Gbk("电话") + "</p>"));
    EXPECT_EQ(PageAsAnsi(gbkPage), gbkPage);
    EXPECT_EQ(PageAsUtf8(gbkPage), "<head></head><p>电话</p>");
    EXPECT_EQ(PageAsUtf8(utf8Page), std::string(utf8Page));
}

// The words join into one pattern of alternatives, each kept as pattern syntax: "." matches any
// character but a newline, no words match nothing, and a word that does not compile gives a
// matcher that matches nothing rather than failing to build.
TEST(FingerprintMatcher, WordsFormOneAlternation)
{
    const CFingerprintMatcher matcher(Words{"400-123", "QQ"});
    EXPECT_TRUE(matcher.Matches("call 400-123 now"));
    EXPECT_TRUE(matcher.Matches("QQ: 5555"));
    EXPECT_FALSE(matcher.Matches("qq: 5555")); // case-sensitive
    EXPECT_FALSE(matcher.Matches("400 123"));
    EXPECT_FALSE(CFingerprintMatcher(Words{}).Matches("anything"));
    EXPECT_TRUE(CFingerprintMatcher(Words{"a.c"}).Matches("abc")); // pattern syntax stays
    EXPECT_FALSE(CFingerprintMatcher(Words{"a.c"}).Matches("a\nc"));
    EXPECT_FALSE(CFingerprintMatcher(Words{"(unclosed"}).Matches("(unclosed"));
}

// The second byte of 億 in the program's code page is "|"; matched byte by
// byte it would split the pattern and match every page.
TEST(FingerprintMatcher, MatchesCharactersNotBytesOfTheCodePage)
{
    // The word is given in the code page while the pages below are UTF-8 literals, so the matcher
    // compares characters across the two encodings.
    const CFingerprintMatcher matcher(Words{Gbk("億元集团")});
    EXPECT_FALSE(matcher.Matches("<p>万元集团</p>"));
    EXPECT_FALSE(matcher.Matches(""));
    EXPECT_TRUE(matcher.Matches("<p>十億元集团</p>"));
    // A code-page page converted with PageAsUtf8 matches the second of two words.
    EXPECT_TRUE(CFingerprintMatcher(Words{Gbk("电话"), Gbk("地址")}).Matches(PageAsUtf8("<p>" + Gbk("地址") + "</p>")));
}

TEST(FingerprintMatcher, BrokenUtf8InThePageIsNoError)
{
    const CFingerprintMatcher matcher(Words{Gbk("电话")});
    // Malformed bytes ahead of the word do not stop the search from finding it later in the text.
    EXPECT_TRUE(matcher.Matches(std::string("\xff\xfe broken \xe7\x94 then 电话")));
    // Malformed bytes alone give no match and no error.
    EXPECT_FALSE(matcher.Matches(std::string("\xff\xfe\xe7\x94")));
}

TEST(FingerprintMatcher, HostileBacktrackingEndsAsNoMatch)
{
    // Nested quantifiers over 40 "a"s followed by "!" backtrack exponentially; the matcher must
    // give up and report no match rather than hang or throw.
    const CFingerprintMatcher matcher(Words{"(a+)+$"});
    EXPECT_FALSE(matcher.Matches(std::string(40, 'a') + "!"));
}

// A null id gives an unmarked item; "first" and "last" mark the ends of the list the reader takes.
std::string So360Item(const char* id, const std::string& inner)
{
    const std::string opening = id ? std::string("<li id=\"") + id + "\" class=\"res-list\">" : "<li class=\"res-list\">";
    return opening + inner + "</li>\n";
}

std::string So360Link(const std::string& url) { return "<h3><a href=\"" + url + "\" target=\"_blank\">t</a></h3>"; }

// The items go inside a page with a UTF-8 head and a result list.
std::string So360Page(const std::vector<std::string>& items)
{
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body><ul class=\"result\">";
    for (const std::string& item : items)
        page += item;
    return page + "</ul></body></html>";
}

TEST(So360ResultList, ItemsFromFirstToLastInPageOrder)
{
    std::vector<std::string> items;
    for (int i = 1; i <= 12; ++i) {
        // Only item 1 carries "first" and only item 12 carries "last".
        const char* id = i == 1 ? "first" : i == 12 ? "last" : nullptr;
        items.push_back(So360Item(id, So360Link("http://r" + std::to_string(i) + ".cn/")));
    }
    // Both marked items are included, so all 12 links come back in page order.
    const auto links = Read360ResultList(So360Page(items));
    ASSERT_EQ(links.size(), 12u);
    EXPECT_EQ(links.front(), CMyString("http://r1.cn/"));
    EXPECT_EQ(links.back(), CMyString("http://r12.cn/"));
}

// The nested lists inside the first item have their own li tags, so the reader must count nesting
// to find that item's real close; the second item holds only an https link and adds nothing, so
// four items give three links.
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

// A list missing either mark yields nothing, and an empty page yields nothing.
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

} // namespace
