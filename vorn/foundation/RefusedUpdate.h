#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ManifestFields;

// What the updater leaves beside the program when it did not install an
// update: the program tells the user once per manifest, does not have a
// manifest tried again that the updater refused for what it says, and has
// one whose package keeps arriving wrong tried at most once a day. Only the
// updater writes it; an install takes it away.

enum class RefusalKind {
    NoKey,               // the updater has no maker's key built in
    ManifestUnavailable, // not received, or not in time
    ManifestUnsigned,
    ManifestInvalid,     // signed, but not a manifest the updater can follow
    NotNewer,            // not newer than the installed version
    PackageMismatch,     // its size or SHA-256 is not the manifest's
    DownloadFailed,      // not received, or not in time
    InstallFailed,       // the program folder did not take it
};

// Why an update was not installed, in the updater's own words.
struct UpdateRefusal {
    RefusalKind kind = RefusalKind::InstallFailed;
    std::string reason;
};

// A package that arrived wrong this many times in a row for one manifest is
// tried again only once this long has passed since the last time.
inline constexpr int kWrongArrivalsBeforeWaiting = 3;
inline constexpr std::chrono::hours kWaitAfterWrongArrivals{24};

struct RefusedUpdate {
    UpdateRefusal refusal;
    std::string version; // the manifest's VERNUM as written; empty when not read
    std::string sha256;  // the manifest's SHA256 as written; empty when not read
    // The updater run that first refused this manifest: a run refusing the
    // manifest the record already names keeps it, so that the program tells
    // the user once per manifest.
    std::string run;
    // How many runs in a row refused this manifest's package for what
    // arrived, and when the last refusal was recorded (seconds since 1970).
    int wrongArrivals = 0;
    std::int64_t recordedAt = 0;

    // The same manifest would be refused again for the same reason: what it
    // says is not to be installed.
    bool HoldsForManifest() const;
    // The package was refused for what arrived (its size or hash is not the
    // manifest's, or it did not arrive whole): another download may do.
    bool ForWhatArrived() const;
    // True when the record names the manifest of this version and hash, as
    // the manifest writes them.
    bool Names(std::string_view manifestVersion, std::string_view manifestSha256) const;
    // True when the updater is not to be started for `manifest` at `now`:
    // it was refused for what it says, or its package arrived wrong
    // kWrongArrivalsBeforeWaiting times in a row, the last less than
    // kWaitAfterWrongArrivals ago (a record from the future waits no more).
    bool HoldsBack(const ManifestFields& manifest, std::chrono::system_clock::time_point now) const;
};

// The record of `program`: beside it, its name with ".refused" added.
std::string RefusedUpdatePath(const std::string& program);

// The record's text: "KEY=value" lines that ManifestFields reads, every value
// in PrintableAscii.
std::string RecordText(const RefusedUpdate& refused);

// The record of `program`; nullopt when there is none, or when what lies
// there is not a small regular file holding a record.
std::optional<RefusedUpdate> ReadRefusedUpdate(const std::string& program);

// Every byte outside printable ASCII, and the backslash, as \xNN: the form
// in which the updater writes outside text into its log and its record, so
// that no such text adds a line or reaches a terminal as a control.
std::string PrintableAscii(std::string_view text);
