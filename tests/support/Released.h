#pragma once

#include <memory>

// Owns an interface pointer that is freed through its Release operation.
struct ReleaseDeleter {
    template <class T>
    void operator()(T* object) const
    {
        if (object)
            object->Release();
    }
};

template <class T>
using Released = std::unique_ptr<T, ReleaseDeleter>;
