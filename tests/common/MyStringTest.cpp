/*
 * Exercises CMyString's splitting, replacing, trimming, formatting, stream insertion, lowercasing,
 * searching and equality, each checked against plain std::string results. Most tests run a table
 * of cases through fresh objects. The last test hands a CMyString to another library as an IString
 * pointer, and then checks that the object's length and both buffer accessors agree with the text
 * written from outside.
 */
#include "MyString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using MYSTRING_QV::CMyString;

// Declared with C linkage so it can be called across the library boundary. The interface test
// expects it to store the given text followed by a '!'.
extern "C" void FillThroughInterface(IString* out, const char* text);

namespace {

// Builds each std::string from a CMyString, so gtest can compare and print whole vectors; this
// relies on CMyString converting to std::string.
std::vector<std::string> Plain(const std::vector<CMyString>& pieces)
{
    return {pieces.begin(), pieces.end()};
}

TEST(MyStringSplit, DropsEmptyPieces)
{
    struct Case { const char* text; char sep; std::vector<std::string> want; };
    // Empty pieces are never returned. "a,,b," gives only a and b, and input that is empty or made
    // only of separators gives an empty vector.
    const Case cases[] = {
        {"a,,b,", ',', {"a", "b"}},
        {"", ',', {}},
        {",,,", ',', {}},
        {"one", ',', {"one"}},
        {"x y  z", ' ', {"x", "y", "z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plain(CMyString(c.text).Split(c.sep)), c.want) << c.text;
}

TEST(MyStringReplace, CountsAndRewritesLeftToRight)
{
    struct Case { const char* text; const char* find; const char* with; int count; const char* want; };
    // Matches are taken left to right without overlap. In "aaa" the first "aa" becomes "b" and the
    // remaining "a" cannot match, so the result is "ba" with a count of 1. An empty search text
    // replaces nothing and returns 0.
    const Case cases[] = {
        {"2014-05-06 00:00:00", "00:00:00", "", 1, "2014-05-06 "},
        {"ab", "ab", "", 1, ""},
        {"aaa", "aa", "b", 1, "ba"},
        {"a.b.c", ".", "::", 2, "a::b::c"},
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},
        {"", "a", "b", 0, ""},
    };
    for (const Case& c : cases) {
        CMyString s(c.text);
        EXPECT_EQ(s.Replace(c.find, c.with), c.count) << c.text << " / " << c.find;
        EXPECT_EQ(std::string(s), c.want) << c.text << " / " << c.find;
    }
}

TEST(MyStringReplace, NullArgumentsChangeNothing)
{
    CMyString s("abc");
    // A null search text or a null replacement each return 0 and leave the text as it was.
    EXPECT_EQ(s.Replace(nullptr, "x"), 0);
    EXPECT_EQ(s.Replace("a", nullptr), 0);
    EXPECT_EQ(std::string(s), "abc");
}

TEST(MyStringTrim, Family)
{
    struct Case { const char* text; const char* left; const char* right; const char* both; };
    // The blank set is space, tab, CR, LF, VT and FF on either side. The blank between x and y is
    // inside the text and stays.
    const Case cases[] = {
        {"   ", "", "", ""},
        {"abc  ", "abc  ", "abc", "abc"},
        {" \t\r\n\v\fx y\f\v\n\r\t ", "x y\f\v\n\r\t ", " \t\r\n\v\fx y", "x y"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        CMyString l(c.text), r(c.text), b(c.text);
        l.TrimLeft();
        r.TrimRight();
        b.Trim();
        EXPECT_EQ(std::string(l), c.left);
        EXPECT_EQ(std::string(r), c.right);
        EXPECT_EQ(std::string(b), c.both);
    }
}

TEST(MyStringFormat, EmptyOutputLeavesTextAlone)
{
    CMyString s("keep");
    // An empty result returns 0 and keeps the previous text, unlike a non-empty result, which
    // replaces it.
    EXPECT_EQ(s.Format("%s", ""), 0);
    EXPECT_EQ(std::string(s), "keep");
}

TEST(MyStringFormat, ReplacesTextAndReturnsLength)
{
    CMyString s("old");
    // The return is a byte length: "2014-05|" is 8 bytes and the character takes the other 3 as
    // this file stores it, for 11 in all.
    EXPECT_EQ(s.Format("%4d-%02d|%s", 2014, 5, "中"), 11);
    EXPECT_EQ(std::string(s), "2014-05|中");
}

TEST(MyStringStream, PlainDecimal)
{
    CMyString s;
    // The unsigned short is written as the number 65535 rather than as a character, and UINT_MAX
    // is written without a sign.
    s << "n=" << -5 << "," << UINT_MAX << "," << static_cast<unsigned short>(65535) << ","
      << 1234567 << CMyString("!");
    EXPECT_EQ(std::string(s), "n=-5,4294967295,65535,1234567!");
}

TEST(MyString, LowerTouchesOnlyAsciiCapitals)
{
    CMyString s("ABC.XlS\xD6\xD0\xCE\xC4");  // GBK bytes stay as they are
    // Only A to Z are lowered; bytes at 0x80 and above pass through unchanged.
    s.MakeLower();
    EXPECT_EQ(std::string(s), "abc.xls\xD6\xD0\xCE\xC4");
}

TEST(MyString, ContainsAndEquality)
{
    CMyString s("select * from word");
    EXPECT_TRUE(s.Contains("from"));
    // An empty needle counts as contained.
    EXPECT_TRUE(s.Contains(""));
    EXPECT_FALSE(s.Contains("urls"));
    EXPECT_TRUE(CMyString("a") == CMyString("a"));
    EXPECT_FALSE(CMyString("a") == CMyString("ab"));
    EXPECT_EQ(std::string(CMyString("/opt/vorn/") + "Account.db"), "/opt/vorn/Account.db");
}

TEST(MyStringInterface, FilledByAnotherLibraryThroughTheTable)
{
    // The old content is longer than the new, so a stale length would show up in the GetLength
    // check.
    CMyString s("previous content that is longer");
    FillThroughInterface(&s, "中文 text");
    EXPECT_EQ(std::string(s), "中文 text!");
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::string("中文 text!").size()));
    // Both accessors must point at the same storage after the outside write.
    EXPECT_EQ(s.GetString(), s.GetBuffer());
}

} // namespace
