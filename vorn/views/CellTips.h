#pragma once

#include "DataRecords.h"

#include <string>
#include <string_view>

// The HTML of the result lists' cell tips, built for one row when the mouse
// rests on its cell. Every text and address from the row is escaped, so a
// stored value is shown as it is and can never add markup. An empty text
// means the cell has no tip.

// The keyword list's media columns: 5 lists the new media found this week,
// each as a link with its date after it; 6 the recommended media, each a
// site name followed by its address as a link. No tip in other columns or
// for a stored "-" or "-1".
std::wstring BuildMediaTips(const KeywordRow& row, int column);

// The inclusion list's address column: the address as a link. url is in the
// program's code page; "", "-" and "-1" have no tip.
std::wstring BuildInclusionTips(const std::string& url);

// `text` with &, <, >, " and ' written as entities.
std::wstring HtmlEscaped(std::wstring_view text);
