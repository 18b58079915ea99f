/*
 * Checks how CFingerprintMatcher treats its words and pages: the words join into one
 * case-sensitive alternation that keeps pattern syntax, and they are matched as characters of the
 * program's code page, not as bytes. Broken UTF-8 in a page is not an error, and runaway
 * backtracking ends as no match. Words arrive converted to the code page, while the pages are
 * UTF-8 literals.
 */
#include "FingerprintMatcher.h"
#include "PageText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MYSTRING_QV::CMyString;
using Words = std::vector<CMyString>;

// Converts a UTF-8 literal into the program's ANSI code page, the form the matcher's words are
// given in.
CMyString Gbk(const char* utf8) { return CMyString::Utf8ToAnsi(utf8); }

TEST(FingerprintMatcher, WordsFormOneAlternation)
{
    const CFingerprintMatcher matcher(Words{"400-123", "QQ"});
    EXPECT_TRUE(matcher.Matches("call 400-123 now"));
    EXPECT_TRUE(matcher.Matches("QQ: 5555"));
    EXPECT_FALSE(matcher.Matches("qq: 5555")); // case-sensitive
    EXPECT_FALSE(matcher.Matches("400 123"));
    // An empty word list must match nothing, not every page.
    EXPECT_FALSE(CFingerprintMatcher(Words{}).Matches("anything"));
    EXPECT_TRUE(CFingerprintMatcher(Words{"a.c"}).Matches("abc")); // pattern syntax stays
    // The "." of a word does not cross a line break.
    EXPECT_FALSE(CFingerprintMatcher(Words{"a.c"}).Matches("a\nc"));
    // A word that is not a valid pattern gives a matcher that matches nothing, without throwing.
    EXPECT_FALSE(CFingerprintMatcher(Words{"(unclosed"}).Matches("(unclosed"));
}

// The second byte of 億 in the program's code page is "|"; matched byte by
// byte it would split the pattern and match every page.
TEST(FingerprintMatcher, MatchesCharactersNotBytesOfTheCodePage)
{
    const CFingerprintMatcher matcher(Words{Gbk("億元集团")});
    EXPECT_FALSE(matcher.Matches("<p>万元集团</p>"));
    EXPECT_FALSE(matcher.Matches(""));
    EXPECT_TRUE(matcher.Matches("<p>十億元集团</p>"));
    EXPECT_TRUE(CFingerprintMatcher(Words{Gbk("电话"), Gbk("地址")}).Matches(PageAsUtf8("<p>" + Gbk("地址") + "</p>")));
}

TEST(FingerprintMatcher, BrokenUtf8InThePageIsNoError)
{
    const CFingerprintMatcher matcher(Words{Gbk("电话")});
    // Invalid bytes ahead of the word do not stop the word from being found later in the page.
    EXPECT_TRUE(matcher.Matches(std::string("\xff\xfe broken \xe7\x94 then 电话")));
    EXPECT_FALSE(matcher.Matches(std::string("\xff\xfe\xe7\x94")));
}

TEST(FingerprintMatcher, HostileBacktrackingEndsAsNoMatch)
{
    // A nested quantifier before "$" backtracks badly on a run of "a" that ends in another
    // character; the expected answer is a plain no match.
    const CFingerprintMatcher matcher(Words{"(a+)+$"});
    EXPECT_FALSE(matcher.Matches(std::string(40, 'a') + "!"));
}

} // namespace
