#pragma once

#include "Scenario.h"

#include <string>

namespace searchsim {

// The 360 Search result page of "/s?ie=utf-8&q=…", UTF-8 with a charset
// meta. Results are <li class="res-list"> items of one list, the first with
// id="first" and the last (from two results on) with id="last"; each item's
// first anchor links the target directly. Sitelinks nest a list inside an
// item.
std::string So360Page(const Scenario& scenario, const std::string& keyword);

} // namespace searchsim
