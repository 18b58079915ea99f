/*
 * Writes and reads the updater's refusal record, and decides from it whether a manifest is held
 * back. RecordText writes the record as KEY=value lines, and ReadRefusedUpdate parses them back
 * through ManifestFields. One table turns each refusal kind into a word and back. HoldsBack
 * matches the record to a manifest by escaped version and hash, then decides by the refusal kind
 * and, for wrong arrivals, by the count and the time elapsed.
 */
#include "RefusedUpdate.h"

#include "RegularFile.h"
#include "UpdateManifest.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace {

constexpr std::size_t kMaxRecordBytes = 8 * 1024;

// Both WordOf and KindOf search this table, so each word must stay unique and unchanged for
// written records to read back.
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

// A count or a time as the record writes it; 0 when missing or not a number.
template <class Number>
Number NumberOf(const std::string& text)
{
    Number number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must parse. "12" gives 12, while "12x", "", and a value too large for Number
    // all give 0. For int, "-5" gives -5.
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

} // namespace

bool RefusedUpdate::HoldsForManifest() const
{
    // Only what the signed manifest itself says is refused again for sure;
    // a download, a network, a disk or a folder can do better next time.
    const RefusalKind kind = refusal.kind;
    return !sha256.empty() && (kind == RefusalKind::ManifestInvalid || kind == RefusalKind::NotNewer);
}

bool RefusedUpdate::ForWhatArrived() const
{
    const RefusalKind kind = refusal.kind;
    return !sha256.empty() && (kind == RefusalKind::PackageMismatch || kind == RefusalKind::DownloadFailed);
}

bool RefusedUpdate::Names(std::string_view manifestVersion, std::string_view manifestSha256) const
{
    // Names compares the manifest values after passing them through PrintableAscii, because the
    // record stores values in that escaped form. A record with an empty sha256 never names a
    // manifest.
    return !sha256.empty() && PrintableAscii(manifestVersion) == version && PrintableAscii(manifestSha256) == sha256;
}

bool RefusedUpdate::HoldsBack(const ManifestFields& manifest, std::chrono::system_clock::time_point now) const
{
    if (!Names(manifest.Value("VERNUM"), manifest.Value("SHA256")))
        return false;
    if (HoldsForManifest())
        return true;
    // Below the threshold the manifest is tried again. With wrongArrivals 2 it is not held. With 3
    // and a last record 10 hours ago it is held; 25 hours ago it is not.
    if (!ForWhatArrived() || wrongArrivals < kWrongArrivalsBeforeWaiting)
        return false;
    // recordedAt counts seconds since 1970. A negative difference means a record from the future,
    // which does not hold the manifest back.
    const auto since = now - std::chrono::system_clock::time_point(std::chrono::seconds(recordedAt));
    return since >= std::chrono::seconds(0) && since < kWaitAfterWrongArrivals;
}

std::string RefusedUpdatePath(const std::string& program) { return program + ".refused"; }

std::string RecordText(const RefusedUpdate& refused)
{
    // The kind word comes from the table; every other value is escaped. A reason "a\nb" is written
    // as "a\x0ab", so it cannot start a line of its own.
    return "REFUSED=" + std::string(WordOf(refused.refusal.kind)) + "\nREASON=" +
           PrintableAscii(refused.refusal.reason) + "\nVERNUM=" + PrintableAscii(refused.version) +
           "\nSHA256=" + PrintableAscii(refused.sha256) + "\nRUN=" + PrintableAscii(refused.run) +
           "\nWRONG_ARRIVALS=" + std::to_string(refused.wrongArrivals) +
           "\nRECORDED_AT=" + std::to_string(refused.recordedAt) + "\n";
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
    // A record is rejected when its REFUSED word is unknown or its RUN is empty.
    if (!kind || fields->Value("RUN").empty())
        return std::nullopt;
    // Values are kept in the escaped form they were written in, which is the form Names compares
    // against. Bad counts and times read as 0.
    return RefusedUpdate{{*kind, fields->Value("REASON")},
                         fields->Value("VERNUM"),
                         fields->Value("SHA256"),
                         fields->Value("RUN"),
                         NumberOf<int>(fields->Value("WRONG_ARRIVALS")),
                         NumberOf<std::int64_t>(fields->Value("RECORDED_AT"))};
}

std::string PrintableAscii(std::string_view text)
{
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so "\x41" in the input becomes "\x5cx41" and no escape is
        // ambiguous.
        if (byte >= 0x20 && byte < 0x7f && c != '\\') {
            printable += c;
            continue;
        }
        // Five bytes hold the four characters of "\xNN" plus the terminating zero.
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", byte);
        printable += code;
    }
    return printable;
}
