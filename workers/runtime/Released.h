#pragma once

#include <memory>

// Owns an object of this system's interfaces, which is freed through its
// Release operation, not by delete.
struct ReleaseDeleter {
    template <class T>
    void operator()(T* object) const
    {
        object->Release();
    }
};

template <class T>
using Released = std::unique_ptr<T, ReleaseDeleter>;
