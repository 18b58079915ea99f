#include "UpdatePackage.h"

#include "MyString.h"
#include "UpdateManifest.h"

#include <charconv>
#include <cctype>

namespace {

// The value of the first "KEY=value" line for `key`; empty when none.
std::string FieldValue(std::string_view manifest, std::string_view key)
{
    size_t start = 0;
    while (start < manifest.size()) {
        size_t end = manifest.find('\n', start);
        if (end == std::string_view::npos)
            end = manifest.size();
        const std::string_view line = manifest.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        MYSTRING_QV::CMyString name{std::string(line.substr(0, equals))};
        name.Trim();
        if (name != key)
            continue;
        MYSTRING_QV::CMyString value{std::string(line.substr(equals + 1))};
        value.Trim();
        return value;
    }
    return "";
}

std::optional<std::uint64_t> ParseSize(const std::string& text)
{
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || size == 0 ||
        size > UpdatePackage::kMaxSize)
        return std::nullopt;
    return size;
}

std::optional<std::array<unsigned char, 32>> ParseSha256(const std::string& text)
{
    std::array<unsigned char, 32> digest{};
    if (text.size() != 2 * digest.size())
        return std::nullopt;
    for (size_t i = 0; i < digest.size(); ++i) {
        const auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, digest[i], 16);
        if (error != std::errc() || end != text.data() + 2 * i + 2)
            return std::nullopt;
    }
    return digest;
}

PackageReading Refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

} // namespace

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

PackageReading ReadUpdatePackage(std::string_view manifest)
{
    const std::optional<std::string> version = ManifestVersion(manifest);
    if (!version || version->empty())
        return Refuse("manifest names no version");
    if (FieldValue(manifest, "PRODUCT") != kUpdateProduct)
        return Refuse("manifest is not for this product");
    if (FieldValue(manifest, "CHANNEL") != kUpdateChannel)
        return Refuse("manifest is not for this channel");
    UpdatePackage package;
    package.version = *version;
    package.fileName = FieldValue(manifest, "PACKAGE");
    if (!IsPlainFileName(package.fileName))
        return Refuse("manifest names no plain package file");
    const std::optional<std::uint64_t> size = ParseSize(FieldValue(manifest, "SIZE"));
    if (!size)
        return Refuse("manifest names no valid package size");
    package.size = *size;
    const std::optional<std::array<unsigned char, 32>> sha256 = ParseSha256(FieldValue(manifest, "SHA256"));
    if (!sha256)
        return Refuse("manifest names no valid SHA-256");
    package.sha256 = *sha256;
    return {package, ""};
}
