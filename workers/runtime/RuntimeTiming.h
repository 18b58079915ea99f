#pragma once

#include "WinTypes.h"

// Every duration the engines fix — the watchdog tick and each "ran too long"
// limit — passes through here. VORN_TIME_DIVISOR (a whole number above 1)
// divides them all, so that tests can run the watchdogs in milliseconds
// instead of seconds; unset, the durations stay as designed.
DWORD ScaledMs(DWORD ms);
