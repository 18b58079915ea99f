/*
 * Tests the regex wrapper: leftmost and rightmost search, group extraction and invalid patterns.
 * It also checks the flags for dot-all, case, UTF-8 characters and bounded matching, which gives
 * up as no match instead of running on.
 */
#include "PerlRegex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PerlRegex, RightmostMatchAndGroups)
{
    const CPerlRegex regex("(\\d+)-(\\d+)");
    const std::string text = "1-2 and 33-44";
    // In "1-2 and 33-44" the latest possible start is index 9, which gives "3-44" rather than
    // "33-44" from index 8.
    const auto last = regex.SearchRightmost(text);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Group(text, 0), "3-44"); // the match that starts furthest right
    const auto first = regex.Search(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Group(text, 2), "2");
    // A group number the pattern does not have gives an empty string.
    EXPECT_EQ(first->Group(text, 7), "");
    // A start past the end of the text finds nothing.
    EXPECT_FALSE(regex.Search(text, text.size() + 1));
    EXPECT_FALSE(CPerlRegex("[").IsValid());
}

TEST(PerlRegex, SearchBeginsAtItsStartNotAtTheNextToken)
{
    const CPerlRegex number("\\d+");
    const std::string text = "12 34";
    // Starting at index 1 inside "12" matches "2", so the search does not skip to the next number.
    const auto match = number.Search(text, 1);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group(text, 0), "2");
    // An invalid pattern returns no match from either search.
    EXPECT_FALSE(CPerlRegex("[").Search(text));
    EXPECT_FALSE(CPerlRegex("[").SearchRightmost(text));
}

TEST(PerlRegex, Flags)
{
    struct Case {
        const char* pattern;
        unsigned flags;
        std::string text;
        bool matches;
    };
    const Case cases[] = {
        {"<b>.*</b>", CPerlRegex::kNone, "<b>a\nb</b>", false},
        {"<b>.*</b>", CPerlRegex::kSingleLine, "<b>a\nb</b>", true},
        {"<HEAD>", CPerlRegex::kNone, "<head>", false},
        {"<HEAD>", CPerlRegex::kIgnoreCase, "<head>", true},
        {"^.$", CPerlRegex::kNone, "中", false}, // three bytes
        {"^.$", CPerlRegex::kUtf8, "中", true},  // one character
        {"a+b", CPerlRegex::kBounded, "xaab", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPerlRegex(c.pattern, c.flags).Matches(c.text), c.matches) << c.pattern << " / " << c.flags;
}

TEST(PerlRegex, BoundedSearchGivesUpOnHostileBacktracking)
{
    // Nested quantifiers over 40 'a's followed by '!' backtrack exponentially, and the bounded
    // search is expected to stop with no match.
    EXPECT_FALSE(CPerlRegex("(a+)+$", CPerlRegex::kBounded).Matches(std::string(40, 'a') + "!"));
}

// A repeated group over a long text outgrows the JIT stack: without bounds
// the search goes on on the interpreter, bounded it ends as no match.
TEST(PerlRegex, OnlyABoundedSearchEndsAtTheEnginesStack)
{
    const std::string text(20'000, 'a');
    EXPECT_TRUE(CPerlRegex("^(.)*$").Matches(text));
    EXPECT_FALSE(CPerlRegex("^(.)*$", CPerlRegex::kBounded).Matches(text));
}

} // namespace
