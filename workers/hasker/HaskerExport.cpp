#include "CHasker.h"

#include <new>

// An allocation failure becomes a null engine instead of an exception.
extern "C" IHasker* CreateHasker()
{
    try {
        return new CHasker;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
