/*
 * Checks conversions between GBK, UTF-8 and wide strings, both through CMyString members and
 * through the free and codepage:: functions. Cases cover round trips of the same text, characters
 * GBK lacks becoming '?', exact conversion that refuses such a loss, damaged input, long input and
 * concurrent use.
 */
#include "CodePage.h"
#include "MyString.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>
#include <atomic>
#include <optional>

using MYSTRING_QV::CMyString;

namespace {

// "中文€" in GBK (code page 936 maps the euro sign to 0x80).
const char kGbk[] = "\xD6\xD0\xCE\xC4\x80";
// The same three characters in UTF-8; the round trips below compare against one of these two
// arrays.
const char kUtf8[] = "中文€";

TEST(CodePage, GbkRoundTripsThroughWideAndUtf8)
{
    CMyString ansi(kGbk);
    EXPECT_EQ(ansi.ToWide(), L"中文€");
    EXPECT_EQ(std::string(ansi.ToUtf8()), kUtf8);
    EXPECT_EQ(std::string(CMyString::Utf8ToAnsi(kUtf8)), kGbk);
    EXPECT_EQ(std::string(CMyString::FromWide(L"中文€")), kGbk);
    EXPECT_EQ(std::string(CMyString::FromWideUtf8(L"中文€")), kUtf8);
    EXPECT_EQ(CMyString::Utf8ToWideString(kUtf8), L"中文€");
    EXPECT_EQ(AnsiToWide(kGbk), L"中文€");
    EXPECT_EQ(WideToAnsi(L"中文€"), kGbk);
    EXPECT_EQ(Utf8ToWide(kUtf8), L"中文€");
}

TEST(CodePage, CharacterGbkLacksBecomesQuestionMark)
{
    struct Case { const char* utf8; const char* ansi; };
    // Each character GBK lacks becomes a single '?', even a multi-byte emoji, and empty input
    // stays empty.
    const Case cases[] = {
        {"©", "?"},
        {"a©b", "a?b"},
        {"中😀文", "\xD6\xD0?\xCE\xC4"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CMyString::Utf8ToAnsi(c.utf8)), c.ansi) << c.utf8;
}

// What would turn into '?' on the way to GBK is refused, a real '?' is not.
TEST(CodePage, TextThatWouldLoseCharactersIsToldApart)
{
    // WideToAnsiExact returns nullopt whenever any character would be replaced, including U+FFFD
    // and a lone surrogate; a literal '?' in the input is kept.
    const std::pair<const wchar_t*, std::optional<std::string>> wide[] = {
        {L"Pw-?-1", "Pw-?-1"}, {L"中文€ ", std::string(kGbk) + " "}, {L"", ""},
        {L"Pw-😀-1", std::nullopt}, {L"Pw-🙈-1", std::nullopt}, {L"©", std::nullopt},
        {L"\uFFFD", std::nullopt}, {L"表情😀词", std::nullopt}, {L"\xD800", std::nullopt},
    };
    for (const auto& [text, ansi] : wide)
        EXPECT_EQ(codepage::WideToAnsiExact(text), ansi) << codepage::WideToUtf8(text);

    // IsWholeAnsi is false for bytes that are not complete GBK, such as a lead byte at the end or
    // a lead byte followed by '?'.
    const std::pair<std::string, bool> ansi[] = {
        {"Pw-?-1", true}, {kGbk, true}, {"", true},
        {"Pw-\xFF-1", false}, {"ab\xD6", false}, {"\xD6?", false},
    };
    for (const auto& [text, whole] : ansi)
        EXPECT_EQ(codepage::IsWholeAnsi(text), whole) << text;
}

TEST(CodePage, BrokenInputKeepsTheRest)
{
    // A lone GBK lead byte at the end.
    EXPECT_EQ(CMyString::AnsiToWideString("ab\xD6"), L"ab?");
    EXPECT_EQ(std::string(CMyString("ab\xD6").ToUtf8()), "ab?");
    // A cut UTF-8 sequence in the middle and at the end.
    EXPECT_EQ(CMyString::Utf8ToWideString("a\xE4\xB8" "b\xE4"), L"a\uFFFD\uFFFDb\uFFFD");
    // Null input gives an empty wide string rather than failing.
    EXPECT_EQ(CMyString::AnsiToWideString(nullptr), L"");
}

TEST(CodePage, LongTextGrowsTheOutput)
{
    std::string gbk;
    std::wstring wide;
    // 5000 repeats give 15000 GBK bytes and 10000 wide characters, so the output must be sized
    // from the input.
    for (int i = 0; i < 5000; ++i) {
        gbk += "\xD6\xD0x";
        wide += L"中x";
    }
    EXPECT_EQ(CMyString(gbk).ToWide(), wide);
    EXPECT_EQ(std::string(CMyString::FromWide(wide.c_str())), gbk);
}

TEST(CodePage, ThreadsConvertIndependently)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Four threads each convert 500 times and count mismatches atomically; any state shared
    // between conversions would show up as a nonzero count.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (std::string(CMyString(kGbk).ToUtf8()) != kUtf8)
                    ++wrong;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
