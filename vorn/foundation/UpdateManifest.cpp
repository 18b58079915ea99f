#include "UpdateManifest.h"

#include "MyString.h"
#include "UpdateRequest.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <sodium.h>

#include <array>
#include <memory>
#include <new>

namespace {

constexpr std::size_t kMaxManifestBytes = 64 * 1024;
constexpr std::size_t kMaxSignatureBytes = 1024;
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

// Decodes base64 that must give exactly N bytes.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> DecodeExactly(std::string_view text)
{
    std::array<unsigned char, N> bytes{};
    std::size_t length = 0;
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

} // namespace

std::string ManifestUrl(std::string baseUrl)
{
    while (!baseUrl.empty() && baseUrl.back() == '/')
        baseUrl.pop_back();
    return baseUrl + "/" + kUpdateChannel + "/" + kUpdateProduct + "/R/version.ini";
}

std::string_view BuiltInUpdateKey() { return VORN_UPDATE_PUBLIC_KEY; }

bool IsSignedBy(std::string_view manifest, std::string_view signature, std::string_view publicKey)
{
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
    if (request.Get(url, kMaxManifestBytes, manifest) != UpdateRequest::Result::Ok ||
        request.Get(url + ".sig", kMaxSignatureBytes, signature) != UpdateRequest::Result::Ok)
        return fetched;
    if (!IsSignedBy(manifest, signature, publicKey)) {
        fetched.status = FetchedManifest::Status::Unsigned;
        return fetched;
    }
    fetched.status = FetchedManifest::Status::Signed;
    fetched.text = std::move(manifest);
    return fetched;
}

std::optional<std::string> ManifestVersion(std::string_view manifest)
{
    static constexpr char kPattern[] = R"(VERNUM\s*=\s*(.+)\s*)";
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, PCRE2_MULTILINE, &error,
                      &errorOffset, nullptr),
        &pcre2_code_free);
    if (!code)
        throw std::bad_alloc();
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
    if (!match)
        throw std::bad_alloc();
    if (pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(manifest.data()), manifest.size(), 0, 0, match.get(),
                    nullptr) < 2)
        return std::nullopt;
    const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(match.get());
    return Trimmed(manifest.substr(groups[2], groups[3] - groups[2]));
}

bool IsNewerVersion(std::string_view installed, std::string_view newest)
{
    return Trimmed(installed) < Trimmed(newest);
}
