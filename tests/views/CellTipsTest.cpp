/*
 * Tests the functions that turn a row's stored media lists and an inclusion address into rich-text
 * tips. Each parameterized case fills a KeywordRow in the code page the database uses, then
 * compares the tips for columns 5 and 6 and checks that other columns get none. The cases cover
 * dated and bare entries, site names before an address, empty entries, the "-" and "-1" markers
 * for nothing found, and markup and quotes turned into entities both in the link text and inside
 * the href attribute.
 */
#include "CellTips.h"

#include "CodePage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stores wide text in a row field the way the database hands it over: in the
// program's code page.
template <size_t N>
void Store(char (&field)[N], const std::wstring& text)
{
    // The size is checked after conversion, because that is the byte count that must fit, with one
    // byte left for the terminating zero that the copy below includes.
    const std::string ansi = codepage::WideToAnsi(text);
    ASSERT_LT(ansi.size(), N);
    std::memcpy(field, ansi.c_str(), ansi.size() + 1);
}

struct MediaCase {
    const char* name;
    std::wstring newmedia;
    std::wstring recommendmedia;
    std::wstring column5;
    std::wstring column6;
};

class MediaTips : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaTips, BuildsTheTipOfEachMediaColumn)
{
    const MediaCase& c = GetParam();
    // Value-initialized, so every field the case does not store stays an empty string.
    KeywordRow row{};
    Store(row.newmedia, c.newmedia);
    Store(row.recommendmedia, c.recommendmedia);
    EXPECT_EQ(BuildMediaTips(row, 5), c.column5);
    EXPECT_EQ(BuildMediaTips(row, 6), c.column6);
    // Only columns 5 and 6 carry media tips; any other column must give an empty text whatever the
    // row holds, and the streamed number names the column that failed.
    for (int column : {0, 1, 4, 7, 8})
        EXPECT_EQ(BuildMediaTips(row, column), L"") << column;
}

// The lambda names each instance after its case. In "EmptyEntriesDropped", the list
// ",a.cn(05-06),," gives exactly one link, and ",," gives no tip at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, MediaTips,
    ::testing::Values(
        MediaCase{"DatedAndBareEntries", L"health.sohu.com(2024-05-06),news.163.com", L"-",
                  L"本周新上线媒体:<br><a href=\"health.sohu.com\">health.sohu.com</a>(2024-05-06)"
                  L"<br><a href=\"\"></a>news.163.com",
                  L""},
        MediaCase{"SiteNameThenAddress", L"-1", L"新浪健康 health.sina.com.cn,39健康网 www.39.net",
                  L"",
                  L"推荐发送媒体:<br>新浪健康 <a href=\"health.sina.com.cn\">health.sina.com.cn</a>"
                  L"<br>39健康网 <a href=\"www.39.net\">www.39.net</a>"},
        MediaCase{"AddressWithoutSiteName", L"", L"www.39.net", L"",
                  L"推荐发送媒体:<br><a href=\"www.39.net\">www.39.net</a>"},
        MediaCase{"EmptyEntriesDropped", L",a.cn(05-06),,", L",,",
                  L"本周新上线媒体:<br><a href=\"a.cn\">a.cn</a>(05-06)", L""},
        MediaCase{"NothingFound", L"-", L"-1", L"", L""},
        MediaCase{"MarkupShownLiterally", L"<b>a.cn</b>(<i>05-06</i>)", L"<b>新浪</b> b.cn",
                  L"本周新上线媒体:<br><a href=\"&lt;b&gt;a.cn&lt;/b&gt;\">&lt;b&gt;a.cn&lt;/b&gt;</a>"
                  L"(&lt;i&gt;05-06&lt;/i&gt;)",
                  L"推荐发送媒体:<br>&lt;b&gt;新浪&lt;/b&gt; <a href=\"b.cn\">b.cn</a>"},
        MediaCase{"QuotesStayInsideTheAttribute", L"a.cn/\"onclick='x'&y(1)",
                  L"站 b.cn/\"><img src=x>",
                  L"本周新上线媒体:<br><a href=\"a.cn/&quot;onclick=&#39;x&#39;&amp;y\">"
                  L"a.cn/&quot;onclick=&#39;x&#39;&amp;y</a>(1)",
                  L"推荐发送媒体:<br>站 <a href=\"b.cn/&quot;&gt;&lt;img src=x&gt;\">"
                  L"b.cn/&quot;&gt;&lt;img src=x&gt;</a>"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(InclusionTips, LinksTheAddress)
{
    EXPECT_EQ(BuildInclusionTips("http://x.cn/a?b=1&c=\"2\""),
              L"收录网址:<br><a href=\"http://x.cn/a?b=1&amp;c=&quot;2&quot;\">"
              L"http://x.cn/a?b=1&amp;c=&quot;2&quot;</a>");
    // The address comes in the code page and the tip comes back wide, with its non-ASCII part
    // intact.
    EXPECT_EQ(BuildInclusionTips(codepage::WideToAnsi(L"www.x.cn/健康")),
              L"收录网址:<br><a href=\"www.x.cn/健康\">www.x.cn/健康</a>");
    for (const char* none : {"", "-", "-1"})
        EXPECT_EQ(BuildInclusionTips(none), L"") << none;
}

} // namespace
