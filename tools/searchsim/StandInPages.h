#pragma once

#include <string>

// Pages that come with status 200 in place of a result page.
namespace searchsim {

// The verification page a search engine sends to a client it takes for a
// robot; 360 Search's on its host, Baidu's on any other.
std::string VerificationPage(bool so360);

// The home page of a city portal, as a proxy that sends requests to the
// wrong site serves it. It has titled link lists, but no result page's marks.
std::string ForeignPage();

} // namespace searchsim
