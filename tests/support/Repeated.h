#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `unit` written `times` times over: the hostile pages and texts of tests
// and benchmarks.
inline std::string Repeated(std::string_view unit, std::size_t times)
{
    std::string text;
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}
