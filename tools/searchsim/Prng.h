#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace searchsim {

// FNV-1a: a stable 64-bit hash, so generated pages are the same in every run.
inline std::uint64_t StableHash(std::string_view text)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// SplitMix64: deterministic on every platform, unlike the standard
// distributions.
class Prng {
public:
    explicit Prng(std::uint64_t seed) : state_(seed) {}
    explicit Prng(std::string_view seedText) : state_(StableHash(seedText)) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in [0, bound); bound must be above 0.
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

    bool Chance(unsigned percent) { return Below(100) < percent; }

    std::string Hex(std::size_t digits)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string out;
        while (out.size() < digits)
            out += kDigits[Below(16)];
        return out;
    }

private:
    std::uint64_t state_;
};

} // namespace searchsim
