#pragma once

#include "HttpComponent.h"
#include "MyString.h"

#include <string_view>

namespace BAIDUSEARCH_QV {

// How one query to Baidu ended. Only a result page answers it: a
// verification page, another site's page or an empty body says nothing
// about the query, and neither does a query that got no answer.
enum class QueryOutcome { ResultPage, NoAnswer, NotResultPage };

// Whether `page` (program code page) of result page `pageNumber` is Baidu's
// result page, by Baidu's own marks: its result column, the page's first
// natural result block, or its notice that nothing was found.
bool IsBaiduResultPage(std::string_view page, int pageNumber);

// Fetches result page `pageNumber` of a query whole, into `page` in the
// program's code page, and judges what came.
QueryOutcome FetchResultPage(IHttpComponent& http, const char* url, int pageNumber, MYSTRING_QV::CMyString& page);

} // namespace BAIDUSEARCH_QV
