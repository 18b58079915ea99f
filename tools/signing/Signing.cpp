/*
 * Makes Ed25519 key pairs and detached signatures with libsodium. Every key and signature goes in
 * and out as standard, padded base64. Each entry point starts libsodium first, and secret key
 * bytes on the stack are zeroed before returning.
 */
#include "Signing.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace {

constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

void InitSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

std::string Base64(const unsigned char* bytes, size_t length)
{
    // ENCODED_LEN counts the NUL that sodium_bin2base64 writes at the end.
    std::string text(sodium_base64_ENCODED_LEN(length, kBase64), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, length, kBase64);
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

} // namespace

SigningKeys MakeSigningKeys()
{
    InitSodium();
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    SigningKeys keys{Base64(publicKey, sizeof publicKey), Base64(secretKey, sizeof secretKey)};
    sodium_memzero(secretKey, sizeof secretKey);
    return keys;
}

std::string SignManifest(std::string_view manifest, std::string_view secretKey)
{
    InitSodium();
    unsigned char key[crypto_sign_SECRETKEYBYTES];
    size_t length = 0;
    // Spaces, tabs and line ends are skipped, such as the newline after a key read from its file.
    // The length check refuses text that decodes to fewer bytes than a secret key.
    if (sodium_base642bin(key, sizeof key, secretKey.data(), secretKey.size(), " \t\r\n", &length, nullptr,
                          kBase64) != 0 ||
        length != sizeof key) {
        sodium_memzero(key, sizeof key);
        throw std::invalid_argument("not an Ed25519 secret key in base64");
    }
    unsigned char signature[crypto_sign_BYTES];
    // Signs exactly the manifest's bytes, with nothing added, and produces crypto_sign_BYTES of
    // signature.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(manifest.data()), manifest.size(),
                         key);
    sodium_memzero(key, sizeof key);
    return Base64(signature, sizeof signature);
}
