#pragma once

#include "WinTypes.h"

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows
// tick count; compare two values by unsigned subtraction.
DWORD GetTickCount();

} // namespace platform
