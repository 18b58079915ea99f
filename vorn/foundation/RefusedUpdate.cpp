#include "RefusedUpdate.h"

#include "RegularFile.h"
#include "UpdateManifest.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr std::size_t kMaxRecordBytes = 8 * 1024;

constexpr std::array<std::pair<RefusalKind, std::string_view>, 8> kKindWords{{
    {RefusalKind::NoKey, "no-key"},
    {RefusalKind::ManifestUnavailable, "manifest-unavailable"},
    {RefusalKind::ManifestUnsigned, "manifest-unsigned"},
    {RefusalKind::ManifestInvalid, "manifest-invalid"},
    {RefusalKind::NotNewer, "not-newer"},
    {RefusalKind::PackageMismatch, "package-mismatch"},
    {RefusalKind::DownloadFailed, "download-failed"},
    {RefusalKind::InstallFailed, "install-failed"},
}};

std::string_view WordOf(RefusalKind kind)
{
    for (const auto& [known, word] : kKindWords)
        if (known == kind)
            return word;
    return {};
}

std::optional<RefusalKind> KindOf(std::string_view word)
{
    for (const auto& [kind, known] : kKindWords)
        if (known == word)
            return kind;
    return std::nullopt;
}

} // namespace

bool RefusedUpdate::HoldsForManifest() const
{
    // Only what the signed manifest itself says is refused again for sure;
    // a network, a disk or a folder can do better at the next start.
    const RefusalKind kind = refusal.kind;
    return !sha256.empty() && (kind == RefusalKind::ManifestInvalid || kind == RefusalKind::NotNewer ||
                               kind == RefusalKind::PackageMismatch);
}

bool RefusedUpdate::Refuses(const ManifestFields& manifest) const
{
    return HoldsForManifest() && PrintableAscii(manifest.Value("VERNUM")) == version &&
           PrintableAscii(manifest.Value("SHA256")) == sha256;
}

std::string RefusedUpdatePath(const std::string& program) { return program + ".refused"; }

std::string RecordText(const RefusedUpdate& refused)
{
    return "REFUSED=" + std::string(WordOf(refused.refusal.kind)) + "\nREASON=" +
           PrintableAscii(refused.refusal.reason) + "\nVERNUM=" + PrintableAscii(refused.version) +
           "\nSHA256=" + PrintableAscii(refused.sha256) + "\nRUN=" + PrintableAscii(refused.run) + "\n";
}

std::optional<RefusedUpdate> ReadRefusedUpdate(const std::string& program)
{
    const SmallFile file = ReadSmallFile(RefusedUpdatePath(program), kMaxRecordBytes);
    if (file.status != SmallFile::Status::Read)
        return std::nullopt;
    const std::optional<ManifestFields> fields = ManifestFields::Read(file.text);
    if (!fields)
        return std::nullopt;
    const std::optional<RefusalKind> kind = KindOf(fields->Value("REFUSED"));
    if (!kind || fields->Value("RUN").empty())
        return std::nullopt;
    return RefusedUpdate{{*kind, fields->Value("REASON")}, fields->Value("VERNUM"), fields->Value("SHA256"),
                         fields->Value("RUN")};
}

std::string PrintableAscii(std::string_view text)
{
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\') {
            printable += c;
            continue;
        }
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", byte);
        printable += code;
    }
    return printable;
}
