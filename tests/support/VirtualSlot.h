#pragma once

#include <cstddef>
#include <cstring>

// The place of a virtual operation in its class's table, read from a
// pointer to member (Itanium C++ ABI: 1 + the byte offset in the table).
// Interfaces that cross a library boundary keep a fixed order; tests pin it.
template <class Member>
std::ptrdiff_t VirtualSlot(Member member)
{
    static_assert(sizeof(Member) == 2 * sizeof(void*), "a pointer to a member function");
    std::ptrdiff_t raw = 0;
    std::memcpy(&raw, &member, sizeof raw);
    return (raw - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}
