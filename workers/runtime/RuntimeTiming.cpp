/*
 * Read on each call; a divisor of 1 or less changes nothing, and a nonzero ms never scales below
 * 1.
 */
#include "RuntimeTiming.h"

#include <algorithm>
#include <cstdlib>

DWORD ScaledMs(DWORD ms)
{
    const char* text = std::getenv("VORN_TIME_DIVISOR");
    const long divisor = text ? std::strtol(text, nullptr, 10) : 1;
    if (divisor <= 1 || ms == 0)
        return ms;
    return std::max<DWORD>(1, static_cast<DWORD>(ms / static_cast<unsigned long>(divisor)));
}
