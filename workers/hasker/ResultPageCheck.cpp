/*
 * Judges what a Baidu query brought back. FetchResultPage fetches the page, converts it to the
 * program's code page, and then looks for any of the three marks that IsBaiduResultPage checks.
 */
#include "ResultPageCheck.h"

#include "FetchPage.h"
#include "PageText.h"
#include "ResultBlocks.h"

#include <string>

using MYSTRING_QV::CMyString;

namespace BAIDUSEARCH_QV {

bool IsBaiduResultPage(std::string_view page, int pageNumber)
{
    // The notice text is converted once to the program's code page, the code page the page is
    // searched in.
    static const CMyString nothingFound = CMyString::Utf8ToAnsi("很抱歉，没有找到与");
    // Example: page 2 looks for the table with the quoted id "11".
    const std::string firstNatural = '"' + std::to_string((pageNumber - 1) * 10 + 1) + '"';
    return page.find("id=\"content_left\"") != std::string_view::npos ||
           page.find(nothingFound) != std::string_view::npos ||
           FindBlock(BlockTag::Table, firstNatural, page, 0).has_value();
}

QueryOutcome FetchResultPage(IHttpComponent& http, const char* url, int pageNumber, CMyString& page)
{
    if (!FetchPage(http, url, page))
        return QueryOutcome::NoAnswer;
    page = PageAsAnsi(page);
    return IsBaiduResultPage(page, pageNumber) ? QueryOutcome::ResultPage : QueryOutcome::NotResultPage;
}

} // namespace BAIDUSEARCH_QV
