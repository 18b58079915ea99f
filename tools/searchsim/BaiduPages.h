#pragma once

#include "Scenario.h"

#include <string>

// The Baidu result pages, UTF-8 with a charset meta in a bare <head>.
//
// Two markups of the engine's history are served, chosen by the request:
// - "/s?wd=…" alone gets the keyword page: results as <div id="N"> blocks
//   whose h3 "t" holds the redirect link, a "c-showurl" address line with
//   the date, top promotion blocks (ids 3001.. or "ppim" blocks keyed by
//   data-click) and right promotion blocks (ids bdfs0..).
// - "/s?wd=…&pn=…" and "/s?wd=inurl:…" get the classic markup: every result
//   a <table … id="N"> with N counted across pages (pn=20 holds 21..30),
//   promotion tables 3001.. and right blocks bdfs0.. on the first page.
namespace searchsim {

std::string KeywordPage(const Scenario& scenario, const std::string& keyword);

// `offset` is the pn value; the page lists results offset+1 .. offset+10.
std::string RankedPage(const Scenario& scenario, const std::string& keyword, int offset);

// The answer to "inurl:" + url: one result block when the URL is indexed,
// Baidu's "not found" text otherwise.
std::string InclusionPage(const Scenario& scenario, const std::string& url);

} // namespace searchsim
