#pragma once

#include <string>
#include <string_view>

// The maker's side of the signed update manifest: an Ed25519 key pair and
// detached signatures, all in base64. The secret key never enters the
// repository: the maker keeps it, and tests make a fresh pair each run.
struct SigningKeys {
    std::string publicKey;
    std::string secretKey;
};

SigningKeys MakeSigningKeys();

// The signature of `manifest` by `secretKey`; throws std::invalid_argument
// when the key is not an Ed25519 secret key in base64.
std::string SignManifest(std::string_view manifest, std::string_view secretKey);
