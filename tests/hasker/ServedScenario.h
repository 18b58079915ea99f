#pragma once

#include "SearchSim.h"

#include <cstdlib>
#include <utility>

// Serves a scenario on a free loopback port and sends every host name the
// scenario knows there, for as long as the object lives.
struct ServedScenario {
    explicit ServedScenario(searchsim::Scenario scenario) : sim(std::move(scenario))
    {
        setenv("VORN_RESOLVE", sim.ResolveValue().c_str(), 1);
    }
    ~ServedScenario() { unsetenv("VORN_RESOLVE"); }
    ServedScenario(const ServedScenario&) = delete;
    ServedScenario& operator=(const ServedScenario&) = delete;

    searchsim::SearchSim sim;
};
