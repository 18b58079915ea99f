#pragma once

#include "Scenario.h"

#include <string>

namespace searchsim {

// The article page of a media site: the bytes in the page's own charset. A
// UTF-8 page declares it in a <meta> inside a bare <head>; a GBK page has
// no charset meta.
std::string MediaPageBytes(const MediaPage& page);

} // namespace searchsim
