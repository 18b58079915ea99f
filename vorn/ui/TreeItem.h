#pragma once

#include <cstdint>

// A tree item as the windows name it: a number that stays the same while the
// item lives and is never given to another item. 0 is no item.
using HTREEITEM = std::uintptr_t;
inline constexpr HTREEITEM kNoTreeItem = 0;
