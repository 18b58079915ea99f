/*
 * Seals and opens saved passwords with libsodium's secret box. The key is read from its file once
 * and then cached; Seal may create the file first, Open never does. A stored value is the mark,
 * then base64 of the nonce followed by the MAC and the ciphertext. Unmarked values pass through
 * unchanged.
 */
#include "PasswordSeal.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kMark = "sealed:v1:";
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr size_t kMacSize = crypto_secretbox_MACBYTES;

bool ReadKey(const std::string& path, unsigned char* key)
{
    // O_NOFOLLOW refuses a key path that is a symbolic link.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    unsigned char extra = 0;
    // The file must hold exactly kKeySize bytes: a shorter read fails, and any byte after the key
    // rejects the file.
    const bool whole = read(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize) && read(fd, &extra, 1) == 0;
    close(fd);
    return whole;
}

// Writes a fresh key beside `path` and links it into place only when no key
// is there yet, so two programs making one at once agree on the winner's
// whole file.
void MakeKey(const std::string& path)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0)
        return;
    unsigned char key[kKeySize];
    crypto_secretbox_keygen(key);
    const bool written = write(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize) && fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    close(fd);
    // link fails when a key already exists, so the first key made stays in place. The temporary
    // file is removed either way, and the caller reads whichever key won.
    if (written)
        link(temporary.c_str(), path.c_str());
    unlink(temporary.c_str());
}

} // namespace

static_assert(kKeySize == 32, "the key member holds a secret-box key");

CPasswordSeal::CPasswordSeal(std::string keyPath) : keyPath_(std::move(keyPath)) {}

CPasswordSeal::~CPasswordSeal()
{
    // Wipes the cached key so it does not linger in freed memory.
    sodium_memzero(key_, sizeof key_);
}

bool CPasswordSeal::IsSealed(std::string_view stored)
{
    return stored.starts_with(kMark);
}

bool CPasswordSeal::HaveKey(bool makeWhenMissing)
{
    if (haveKey_)
        return true;
    if (sodium_init() < 0)
        return false;
    if (makeWhenMissing && access(keyPath_.c_str(), F_OK) != 0)
        MakeKey(keyPath_);
    // A failed read leaves haveKey_ false, so the next call tries again.
    haveKey_ = ReadKey(keyPath_, key_);
    return haveKey_;
}

std::optional<std::string> CPasswordSeal::Seal(std::string_view plain)
{
    if (!HaveKey(true))
        return std::nullopt;
    // For an 8-byte password the box is 24 + 16 + 8 = 48 bytes.
    std::vector<unsigned char> box(kNonceSize + kMacSize + plain.size());
    randombytes_buf(box.data(), kNonceSize);
    crypto_secretbox_easy(box.data() + kNonceSize, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), box.data(), key_);
    std::string text(sodium_base64_ENCODED_LEN(box.size(), kBase64), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), kBase64);
    // The encoded length counts a terminating NUL, which is trimmed here.
    text.resize(std::strlen(text.c_str()));
    return std::string(kMark) + text;
}

std::optional<std::string> CPasswordSeal::Open(std::string_view stored)
{
    // A value without the mark is taken as plain text.
    if (!IsSealed(stored))
        return std::string(stored);
    if (!HaveKey(false))
        return std::nullopt;
    const std::string_view text = stored.substr(kMark.size());
    if (text.empty())
        return std::nullopt;
    std::vector<unsigned char> box(text.size());
    size_t length = 0;
    // Anything too short to hold a nonce and a MAC is refused before opening.
    if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &length, nullptr, kBase64) !=
            0 ||
        length < kNonceSize + kMacSize)
        return std::nullopt;
    std::string plain(length - kNonceSize - kMacSize, '\0');
    // Opening fails under another key or on damaged data, and the result is then nothing.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box.data() + kNonceSize,
                                   length - kNonceSize, box.data(), key_) != 0)
        return std::nullopt;
    return plain;
}
