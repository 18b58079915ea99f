#include "PageText.h"

#include "PerlRegex.h"

using MYSTRING_QV::CMyString;

// The test is "<head>.*?<meta[^>]*charset=\"?utf-8\"?.*</head>" (single-line,
// ignoring case), taken in three plain searches: the first head, the first
// such meta after it, and an end of the head after that. As one pattern the
// lazy and the greedy ".*" walk the whole page, which on a large page runs
// into the engine's limits.
bool DeclaresUtf8(std::string_view page)
{
    constexpr unsigned kFlags = CPerlRegex::kIgnoreCase | CPerlRegex::kBounded;
    static const CPerlRegex head("<head>", kFlags);
    static const CPerlRegex charsetMeta("<meta[^>]*charset=\"?utf-8\"?", kFlags);
    static const CPerlRegex headEnd("</head>", kFlags);
    const auto headStart = head.Search(page);
    const auto meta = headStart ? charsetMeta.Search(page, headStart->End()) : std::nullopt;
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
