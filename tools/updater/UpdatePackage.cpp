/*
 * Turns a manifest's text into an UpdatePackage by checking its fields in a fixed order: version,
 * product, channel, package name, size and SHA-256. The first check that fails gives the refusal
 * reason. A successful reading carries an empty reason.
 */
#include "UpdatePackage.h"

#include "UpdateManifest.h"

#include <charconv>
#include <cctype>

namespace {

// Only plain decimal digits pass: from_chars rejects a sign, leading spaces and overflow, and the
// end check rejects trailing text. Zero and anything above kMaxSize are refused.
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
    // Exactly 64 hex characters, two per byte; upper and lower case are both accepted.
    if (text.size() != 2 * digest.size())
        return std::nullopt;
    for (size_t i = 0; i < digest.size(); ++i) {
        // Each two-character slice must parse completely, so a sign or a non-hex character in
        // either position fails.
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
    // Allows 1 to 255 characters drawn from letters, digits, '.', '_' and '-', not starting with
    // '.'. So no '/' can appear, "." and ".." fail, and no name can begin like the ".Novarel-"
    // temporary files.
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
    const std::optional<ManifestFields> fields = ManifestFields::Read(manifest);
    // An unreadable manifest ends the reading before any field is checked.
    if (!fields)
        return Refuse("manifest holds a control character");
    UpdatePackage package;
    package.version = fields->Value("VERNUM");
    if (!IsVersionNumber(package.version))
        return Refuse("manifest names no valid version");
    if (fields->Value("PRODUCT") != kUpdateProduct)
        return Refuse("manifest is not for this product");
    if (fields->Value("CHANNEL") != kUpdateChannel)
        return Refuse("manifest is not for this channel");
    package.fileName = fields->Value("PACKAGE");
    if (!IsPlainFileName(package.fileName))
        return Refuse("manifest names no plain package file");
    // ParseSize gets the field's text, and an empty text is refused.
    const std::optional<std::uint64_t> size = ParseSize(fields->Value("SIZE"));
    if (!size)
        return Refuse("manifest names no valid package size");
    package.size = *size;
    const std::optional<std::array<unsigned char, 32>> sha256 = ParseSha256(fields->Value("SHA256"));
    if (!sha256)
        return Refuse("manifest names no valid SHA-256");
    package.sha256 = *sha256;
    return {package, ""};
}
