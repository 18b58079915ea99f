#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a signed manifest asks the updater to install. The manifest is lines
// of "KEY=value" as ManifestFields reads them; the updater needs all of these:
//   VERNUM=1.1.8         the version, dot-separated digits
//   PRODUCT=vorn         must be this program
//   CHANNEL=stable       must be the channel it follows
//   PACKAGE=Vorn-1.1.8   the program file, beside the manifest on the server
//   SIZE=1234567         its size in bytes
//   SHA256=<64 hex>      its SHA-256
struct UpdatePackage {
    static constexpr std::uint64_t kMaxSize = 1ull << 30;

    std::string version;
    std::string fileName;
    std::uint64_t size = 0;
    std::array<unsigned char, 32> sha256{};
};

struct PackageReading {
    std::optional<UpdatePackage> package;
    std::string refusal; // why there is none
};

PackageReading ReadUpdatePackage(std::string_view manifest);

// True for a name that can only mean a file in the folder at hand: letters,
// digits, '.', '_' and '-', not starting with '.', at most 255 bytes.
bool IsPlainFileName(std::string_view name);
