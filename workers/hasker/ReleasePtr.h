#pragma once

#include <memory>

// Owns an object of this system's interfaces, which is freed through its
// first operation, Release, not by delete.
struct CallRelease {
    template <class T>
    void operator()(T* object) const { object->Release(); }
};

template <class T>
using ReleasePtr = std::unique_ptr<T, CallRelease>;
