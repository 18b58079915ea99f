/*
 * Checks for a program update. It builds the manifest's address, fetches the manifest and its
 * detached signature through UpdateRequest with size caps, and keeps the text only when libsodium
 * verifies the signature against a base64 public key. ManifestFields::Read splits signed text into
 * trimmed key=value lines and refuses the whole text on any control character. ManifestVersion
 * takes its VERNUM field, and IsNewerVersion compares two dotted version numbers part by part as
 * digit strings, without converting them to integers.
 */
#include "UpdateManifest.h"

#include "MyString.h"
#include "UpdateRequest.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Caps passed to UpdateRequest::Get for the manifest and for its signature file.
constexpr std::size_t kMaxManifestBytes = 64 * 1024;
constexpr std::size_t kMaxSignatureBytes = 1024;
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

// Decodes base64 that must give exactly N bytes.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> DecodeExactly(std::string_view text)
{
    std::array<unsigned char, N> bytes{};
    std::size_t length = 0;
    // Spaces, tabs and line ends in the base64 are skipped. A decode that fails or gives fewer
    // than N bytes yields no value, so a truncated key or signature never verifies.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &length, nullptr,
                          kBase64) != 0 ||
        length != N)
        return std::nullopt;
    return bytes;
}

std::string Trimmed(std::string_view text)
{
    MYSTRING_QV::CMyString trimmed{std::string(text)};
    trimmed.Trim();
    return trimmed;
}

// The C0 controls but the tab, DEL, and the C1 controls U+0080 to U+009F,
// which the manifest's UTF-8 writes as C2 80 to C2 9F.
bool HoldsControl(std::string_view line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return true;
        // A lead byte C2 followed by a byte whose top three bits are 100 (80 to 9F) is a C1
        // control.
        if (byte == 0xc2 && i + 1 < line.size() && (static_cast<unsigned char>(line[i + 1]) & 0xe0) == 0x80)
            return true;
    }
    return false;
}

// The dot-separated parts of a version number without their leading zeros
// (a part of zeros only becomes empty).
std::vector<std::string_view> NumberParts(std::string_view version)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= version.size()) {
        std::size_t end = version.find('.', start);
        if (end == std::string_view::npos)
            end = version.size();
        std::string_view part = version.substr(start, end - start);
        // find_first_not_of gives npos for an all-zero part, and the min with its size then
        // removes the whole part, so "000" becomes empty, as a missing part is.
        part.remove_prefix(std::min(part.find_first_not_of('0'), part.size()));
        parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

} // namespace

std::string ManifestUrl(std::string baseUrl)
{
    // Trailing slashes are dropped so that exactly one slash comes before the channel.
    while (!baseUrl.empty() && baseUrl.back() == '/')
        baseUrl.pop_back();
    return baseUrl + "/" + kUpdateChannel + "/" + kUpdateProduct + "/R/version.ini";
}

std::string_view BuiltInUpdateKey() { return VORN_UPDATE_PUBLIC_KEY; }

bool IsSignedBy(std::string_view manifest, std::string_view signature, std::string_view publicKey)
{
    // sodium_init may be called again and again; it fails only when libsodium cannot start, and
    // then nothing verifies.
    if (sodium_init() < 0)
        return false;
    const auto key = DecodeExactly<crypto_sign_PUBLICKEYBYTES>(publicKey);
    const auto bytes = DecodeExactly<crypto_sign_BYTES>(signature);
    return key && bytes &&
           crypto_sign_verify_detached(bytes->data(), reinterpret_cast<const unsigned char*>(manifest.data()),
                                       manifest.size(), key->data()) == 0;
}

FetchedManifest FetchSignedManifest(UpdateRequest& request, const std::string& url, std::string_view publicKey)
{
    FetchedManifest fetched;
    std::string manifest;
    std::string signature;
    UpdateRequest::Result result = request.Get(url, kMaxManifestBytes, manifest);
    // The signature is fetched only once the manifest has arrived, from the manifest's address
    // plus ".sig".
    if (result == UpdateRequest::Result::Ok)
        result = request.Get(url + ".sig", kMaxSignatureBytes, signature);
    // Only a timeout gets its own status. Any other failed Get returns the status FetchedManifest
    // starts with, and no text.
    if (result == UpdateRequest::Result::TimedOut)
        fetched.status = FetchedManifest::Status::TimedOut;
    if (result != UpdateRequest::Result::Ok)
        return fetched;
    if (!IsSignedBy(manifest, signature, publicKey)) {
        fetched.status = FetchedManifest::Status::Unsigned;
        return fetched;
    }
    fetched.status = FetchedManifest::Status::Signed;
    // The text is handed on only after verification, so callers never read an unsigned manifest.
    fetched.text = std::move(manifest);
    return fetched;
}

std::optional<ManifestFields> ManifestFields::Read(std::string_view manifest)
{
    ManifestFields fields;
    size_t start = 0;
    while (start < manifest.size()) {
        size_t end = manifest.find('\n', start);
        if (end == std::string_view::npos)
            end = manifest.size();
        std::string_view line = manifest.substr(start, end - start);
        start = end + 1;
        // The '\r' of a CRLF line end goes before the control check, which would otherwise refuse
        // every such line.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (HoldsControl(line))
            return std::nullopt;
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos)
            fields.values_.try_emplace(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
    }
    return fields;
}

std::string ManifestFields::Value(std::string_view key) const
{
    const auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
}

bool IsVersionNumber(std::string_view text)
{
    // Each part must hold between 1 and kMaxVersionPartDigits digits: "1.2" passes, while "1..2",
    // ".1", "1." and "1.a" fail.
    if (text.empty() || text.size() > kMaxVersionBytes)
        return false;
    std::size_t digits = 0; // of the part so far
    for (const char c : text) {
        if (c == '.') {
            if (digits == 0)
                return false;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < kMaxVersionPartDigits) {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

std::optional<std::string> ManifestVersion(std::string_view manifest)
{
    const std::optional<ManifestFields> fields = ManifestFields::Read(manifest);
    if (!fields)
        return std::nullopt;
    std::string version = fields->Value("VERNUM");
    if (!IsVersionNumber(version))
        return std::nullopt;
    return version;
}

bool IsNewerVersion(std::string_view installed, std::string_view newest)
{
    const std::string older = Trimmed(installed);
    const std::string newer = Trimmed(newest);
    if (!IsVersionNumber(older) || !IsVersionNumber(newer))
        return false;
    const std::vector<std::string_view> olderParts = NumberParts(older);
    const std::vector<std::string_view> newerParts = NumberParts(newer);
    // A missing part counts as empty, as zero does. "1.2" against "1.2.0" compares "" with "" and
    // is not newer. "1.9" against "1.10" finds parts of one and two digits, so 1.10 is newer.
    for (std::size_t i = 0; i < std::max(olderParts.size(), newerParts.size()); ++i) {
        const std::string_view a = i < olderParts.size() ? olderParts[i] : std::string_view();
        const std::string_view b = i < newerParts.size() ? newerParts[i] : std::string_view();
        // Without leading zeros the longer number is the larger one, and
        // numbers of one length compare as their digits do.
        if (a.size() != b.size())
            return a.size() < b.size();
        if (a != b)
            return a < b;
    }
    // Equal versions are not newer.
    return false;
}
