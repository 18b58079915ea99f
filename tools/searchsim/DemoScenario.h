#pragma once

#include "Scenario.h"

#include <chrono>
#include <string>
#include <vector>

// The demo's world: a fictional dental clinic group, its web sites and the
// media articles about it, on result pages of a few dozen keywords.
namespace searchsim {

struct UrlCheck {
    std::string url;
    std::string keyword;
};

// What a demo run is set up with (all UTF-8).
struct DemoOrganisation {
    std::string name;
    std::vector<std::string> domains;      // the group URLs
    std::vector<std::string> fingerprints; // texts on the organisation's own pages
    std::vector<std::string> keywords;
    std::vector<UrlCheck> urlChecks;       // for the inclusion check
};

struct Demo {
    Scenario scenario;
    DemoOrganisation organisation;
};

// Result dates count back from `today`, so some of the organisation's pages
// are today's.
Demo MakeDemo(std::chrono::sys_days today);

// `count` more keywords for a long run: the organisation's keywords over and
// over, each time under a name of its own ("<keyword><n>", n from 1) with the
// same result pages. Their names, in order.
std::vector<std::string> AddKeywordCopies(Demo& demo, int count);

} // namespace searchsim
