#pragma once

#include <optional>
#include <string>
#include <string_view>

// Keeps saved passwords out of the clear: a password is sealed with
// libsodium's secret box under a key of this user's, kept in a file only the
// user may read. A sealed value carries a mark, so values saved before
// sealing existed (plain text) are still read as they are.
class CPasswordSeal {
public:
    // The key lives in `keyPath`; it is made (mode 0600) by the first Seal.
    explicit CPasswordSeal(std::string keyPath);
    ~CPasswordSeal();
    CPasswordSeal(const CPasswordSeal&) = delete;
    CPasswordSeal& operator=(const CPasswordSeal&) = delete;

    // The stored form of `plain`: the mark, then nonce and box in base64.
    // Nothing when no key can be read or made.
    std::optional<std::string> Seal(std::string_view plain);

    // The password a stored value holds: a sealed value opened with the key,
    // an unmarked value as it is. Nothing when a sealed value cannot be
    // opened (no key, another key, damaged).
    std::optional<std::string> Open(std::string_view stored);

    static bool IsSealed(std::string_view stored);

private:
    bool HaveKey(bool makeWhenMissing);

    std::string keyPath_;
    unsigned char key_[32];
    bool haveKey_ = false;
};
