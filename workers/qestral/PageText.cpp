#include "PageText.h"

#include "PerlRegex.h"

using MYSTRING_QV::CMyString;

// The test is "<head>.*?<meta[^>]*charset=\"?utf-8\"?.*</head>" (single-line,
// ignoring case), split in two: a greedy ".*</head>" would walk to the end
// of the page and back, which on a large page runs into the match limit.
bool DeclaresUtf8(std::string_view page)
{
    static const CPerlRegex charsetMeta("<head>.*?<meta[^>]*charset=\"?utf-8\"?",
                                        CPerlRegex::kSingleLine | CPerlRegex::kIgnoreCase | CPerlRegex::kBounded);
    static const CPerlRegex headEnd("</head>", CPerlRegex::kIgnoreCase | CPerlRegex::kBounded);
    const auto meta = charsetMeta.Search(page);
    return meta && headEnd.Search(page, meta->End());
}

CMyString PageAsAnsi(const CMyString& page)
{
    return DeclaresUtf8(page) ? CMyString::Utf8ToAnsi(page.c_str()) : page;
}

std::string PageAsUtf8(const CMyString& page)
{
    return DeclaresUtf8(page) ? std::string(page) : std::string(page.ToUtf8());
}
