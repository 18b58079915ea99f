/*
 * Builds Baidu query URLs, converts pages that declare UTF-8 to ANSI, and fetches a page as text
 * with one GET.
 */
#include "SearchPages.h"

#include "PerlRegex.h"

#include <cstdlib>

using MYSTRING_QV::CMyString;

namespace {

const char kDefaultBaiduHost[] = "www.baidu.com";

} // namespace

CMyString BaiduQueryUrl(const CMyString& query)
{
    // A variable that is set but empty counts as unset, so the default host is used.
    const char* host = std::getenv("VORN_BAIDU_HOST");
    CMyString url("http://");
    url += host && *host ? host : kDefaultBaiduHost;
    url += "/s?wd=";
    url += query.ToUtf8().UrlEncode();
    return url;
}

void ToAnsiWhenUtf8(CMyString& page)
{
    // The charset declaration must come after <head> and before a </head> for the page to be
    // converted.
    static const CPerlRegex declaresUtf8("<head>.*?<meta[^>]*charset=\"?utf-8\"?.*</head>",
                                         CPerlRegex::kSingleLine | CPerlRegex::kIgnoreCase);
    if (declaresUtf8.Matches(page))
        page = CMyString::Utf8ToAnsi(page.c_str());
}

bool FetchText(IHttpComponent& http, const char* url, CMyString& page)
{
    // Each step runs only when the one before it succeeded.
    return http.Open(url, "GET", 0) && http.Send(0, 0) && http.ReadText(&page);
}
