#pragma once

#include <optional>
#include <string>
#include <string_view>

class ManifestFields;

// What the updater leaves beside the program when it did not install an
// update: the program tells the user at its next start, and does not have
// a manifest tried again that the updater refused for what it says. Only
// the updater writes it; an install takes it away.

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

struct RefusedUpdate {
    UpdateRefusal refusal;
    std::string version; // the manifest's VERNUM as written; empty when not read
    std::string sha256;  // the manifest's SHA256 as written; empty when not read
    std::string run;     // tells one refusing run of the updater from another

    // The same manifest would be refused again for the same reason.
    bool HoldsForManifest() const;
    // True when it holds for a manifest of these fields' version and hash.
    bool Refuses(const ManifestFields& manifest) const;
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
