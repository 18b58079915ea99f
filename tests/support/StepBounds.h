#pragma once

#include <chrono>

// How long a test waits for a step whose not coming is the test's failure:
// as short as the step needs, so that a fault fails fast instead of waiting
// out a minute per step, yet generous for a loaded 2-core machine running
// tests side by side (at least five times the step's usual time there).
namespace step_bounds {

using namespace std::chrono_literals;

// One database step through the tunnel: a load, a write and what the
// window makes of its answer (usually well under a second).
inline constexpr std::chrono::milliseconds kDatabaseStep = 15s;
// A sign-in: plink's start, the SSH handshake, the account check and the
// session's first loads (usually two to four seconds).
inline constexpr std::chrono::milliseconds kSignIn = 30s;

} // namespace step_bounds
