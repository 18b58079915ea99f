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

} // namespace searchsim
