/*
 * Measures from the first call, which returns 0, on the steady clock; the DWORD cast wraps the
 * count.
 */
#include "TickCount.h"

#include <chrono>

namespace platform {

DWORD GetTickCount()
{
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<DWORD>(elapsed.count());
}

} // namespace platform
