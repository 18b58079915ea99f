#pragma once

#include "MyString.h"

#include <string_view>
#include <vector>

// The result links of a 360 Search result page, in page order: the first
// http:// anchor of each "res-list" item from the item with id "first" to
// the one with id "last". Items nest (sitelinks hold lists of their own),
// so an item ends where its own li closes. A page without both marked items
// has no results.
std::vector<MYSTRING_QV::CMyString> Read360ResultList(std::string_view page);

// Whether a page is a 360 Search result page by its own marks: its result
// list or a result item, or its notice that nothing was found.
bool Is360ResultPage(std::string_view page);
