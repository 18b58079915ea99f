#pragma once

#include "Prng.h"

#include <cstddef>
#include <string>

// Parts of the Baidu pages that carry no results: style sheets and the
// inline script data that makes real result pages large.
namespace searchsim {

extern const char kModernResultCss[];
extern const char kClassicResultCss[];

// Adds a script block of click-log data before </body> until the page has
// at least `minBytes`. The data is random enough that gzip does not shrink
// it to nothing.
std::string PadToSize(std::string page, std::size_t minBytes, Prng& prng);

} // namespace searchsim
