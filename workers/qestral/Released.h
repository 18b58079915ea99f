#pragma once

#include <memory>

// Owns an object that is freed through its interface's Release.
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
