#include "ZipArchive.h"

#include <zip.h>

#include <memory>
#include <utility>

std::optional<ZipArchive> ZipArchive::Open(const std::string& path)
{
    int error = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return std::nullopt;
    return ZipArchive(archive);
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept : archive_(std::exchange(other.archive_, nullptr)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept
{
    std::swap(archive_, other.archive_);
    return *this;
}

ZipArchive::~ZipArchive()
{
    // Discard, not close: the archive was only read and must not be written.
    if (archive_)
        zip_discard(archive_);
}

std::optional<std::string> ZipArchive::Read(const std::string& name)
{
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(
        zip_fopen(archive_, name.c_str(), ZIP_FL_NOCASE), zip_fclose);
    if (!entry)
        return std::nullopt;
    // The size in the directory is not trusted: read until the end, and let
    // libzip check the checksum there.
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), chunk, sizeof chunk);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            return bytes;
        bytes.append(chunk, static_cast<size_t>(read));
    }
}
