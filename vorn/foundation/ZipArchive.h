#pragma once

#include <optional>
#include <string>

struct zip;

// A zip file opened read-only; entries are read whole.
class ZipArchive {
public:
    // Nullopt when the file is not a readable zip.
    static std::optional<ZipArchive> Open(const std::string& path);

    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ~ZipArchive();

    // The entry's bytes, its name matched without regard to case as package
    // part names are; nullopt when it is missing or damaged.
    std::optional<std::string> Read(const std::string& name);

private:
    explicit ZipArchive(zip* archive) : archive_(archive) {}

    zip* archive_;
};
