#pragma once

#include "InclusionModel.h"

#include <string>
#include <string_view>

// The summary of a finished inclusion check, as the main frame's caption
// bar shows it, with each label between two U+0008 marks that the bar shows
// in bold: the checked rows, and the counts and shares among them of those
// indexed, not indexed and ranked on the first page; then how many rows
// were not checked. Shares have two decimals with a point, whatever the
// locale. The first-page part is left out when no URL ranked there, the
// not-indexed part when every checked URL is indexed, the shares when none
// was checked, the not-checked part when every row was.
std::wstring InclusionSummaryText(const InclusionCounts& counts);

// The caption bar's rich text of a text with U+0008 marks: the parts
// between two marks in bold, every space kept, every other text escaped.
std::wstring CaptionBarHtml(std::wstring_view marked);
