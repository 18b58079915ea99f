/*
 * Tests when a page counts as declaring UTF-8 and how pages are converted between UTF-8 and the
 * ANSI encoding. A UTF-8 declaration must be a meta charset between <head> and a later </head>,
 * matched case-insensitively. Conversion applies only when the page's declared charset differs
 * from the target.
 */
#include "PageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MYSTRING_QV::CMyString;

// Turns a UTF-8 literal into the ANSI encoding with Utf8ToAnsi.
CMyString Gbk(const char* utf8) { return CMyString::Utf8ToAnsi(utf8); }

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
        {"<head></head><body><meta charset=utf-8></head>", true}, // a later end of the head serves
        {"<head><meta charset=\"utf-8\" /></head>", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeclaresUtf8(c.page), c.utf8) << c.page;
}

// However far into the head the meta element stands, the search finds it.
TEST(PageText, ALongHeadIsReadToItsEnd)
{
    // Three million bytes of filler show that no fixed scan window cuts the search short.
    const std::string filler(3'000'000, 'x');
    EXPECT_TRUE(DeclaresUtf8("<html><head><title>" + filler + "</title><meta charset=\"utf-8\"></head>"));
    EXPECT_FALSE(DeclaresUtf8("<html><head><title>" + filler + "</title></head><p>charset=utf-8</p>"));
}

TEST(PageText, PagesAreConvertedFromTheirOwnCharset)
{
    const CMyString utf8Page = "<head><meta charset=\"utf-8\"></head><p>电话</p>";
    const CMyString gbkPage = "<head></head><p>" + Gbk("电话") + "</p>";
    // A page declaring UTF-8 is converted to ANSI, and the meta element is kept as it was.
    EXPECT_EQ(PageAsAnsi(utf8Page), CMyString("<head><meta charset=\"utf-8\"></head><p>" + Gbk("电话") + "</p>"));
    // A page without the declaration is already ANSI and comes back unchanged in either direction
    // it does not need.
    EXPECT_EQ(PageAsAnsi(gbkPage), gbkPage);
    EXPECT_EQ(PageAsUtf8(gbkPage), "<head></head><p>电话</p>");
    EXPECT_EQ(PageAsUtf8(utf8Page), std::string(utf8Page));
}

} // namespace
