#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class UpdateRequest;

// The update description the maker publishes: a text manifest and, at the
// same URL with ".sig" added, an Ed25519 signature of its exact bytes in
// base64. Nothing a manifest says counts before its signature checks out
// against the maker's public key; the program and the updater both read it
// through these functions, so they always agree on it.

// Where the manifest of this program's stable versions lies under the
// maker's update server (a base URL; a trailing '/' is ignored).
inline constexpr char kUpdateProduct[] = "vorn";
inline constexpr char kUpdateChannel[] = "stable";
// The one program an update replaces, in the updater's folder.
inline constexpr char kUpdateProgramName[] = "Vorn";
std::string ManifestUrl(std::string baseUrl);

// The maker's public key (base64) built into this program; empty when the
// build has none, which turns updates off.
std::string_view BuiltInUpdateKey();

// True when `signature` (base64, surrounding blanks ignored) is a valid
// signature of `manifest` by `publicKey` (base64).
bool IsSignedBy(std::string_view manifest, std::string_view signature, std::string_view publicKey);

struct FetchedManifest {
    enum class Status { Signed, Unavailable, Unsigned, TimedOut };
    Status status = Status::Unavailable;
    std::string text; // only when Signed
};

// Fetches the manifest at `url` and its signature at `url` + ".sig", both
// with size caps, and checks the signature. TimedOut when the request's
// deadline passed first.
FetchedManifest FetchSignedManifest(UpdateRequest& request, const std::string& url, std::string_view publicKey);

// A manifest's "KEY=value" lines: each line is read on its own, split at its
// first '=', key and value trimmed; the first line of a key counts and a
// line without '=' says nothing.
class ManifestFields {
public:
    // nullopt when the manifest holds a control character, C0 or C1 (the
    // manifest is UTF-8) or DEL: only a tab (a blank) and the line ends "\n"
    // and "\r\n" are allowed.
    static std::optional<ManifestFields> Read(std::string_view manifest);
    // The value of `key`, matched whole; empty when no line names it.
    std::string Value(std::string_view key) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// True for dot-separated digits ("1.1.8"), each part at most
// kMaxVersionPartDigits long, the whole at most kMaxVersionBytes: a part of
// more digits is no version, so that none is recorded that no real version
// could ever follow.
inline constexpr std::size_t kMaxVersionBytes = 64;
inline constexpr std::size_t kMaxVersionPartDigits = 9;
bool IsVersionNumber(std::string_view text);

// The version the manifest names in its VERNUM line; nullopt when the
// manifest cannot be read or that line is missing or not a version number.
std::optional<std::string> ManifestVersion(std::string_view manifest);

// True when `newest` names a later version than `installed`: both trimmed,
// their dot-separated parts compared one by one as numbers, a
// missing part counting as 0 (1.1.10 > 1.1.9 > 1.1 = 1.1.0). A text that is
// not a version number is never newer, nor is anything newer than it. The
// program and the updater both decide by it, so they always agree.
bool IsNewerVersion(std::string_view installed, std::string_view newest);
