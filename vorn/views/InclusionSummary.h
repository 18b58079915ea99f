#pragma once

#include "InclusionModel.h"

#include <string>
#include <string_view>

// The summary of a finished inclusion check, as the main frame's caption
// bar shows it: counts and shares of all answers, indexed, not indexed and
// ranked on the first page, with each label between two U+0008 marks that
// the bar shows in bold. Shares have two decimals with a point, whatever
// the locale. The first-page part is left out when no URL ranked there, the
// not-indexed part when every URL is indexed. Needs tally.results > 0.
std::wstring InclusionSummaryText(const InclusionTally& tally);

// The caption bar's rich text of a text with U+0008 marks: the parts
// between two marks in bold, every space kept, every other text escaped.
std::wstring CaptionBarHtml(std::wstring_view marked);
