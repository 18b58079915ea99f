/*
 * Turns a target URL into a redirect token and back again. Encoding prefixes two salt bytes taken
 * from the target's hash, XORs the target with a key stream chosen by that salt, and writes the
 * result in the 64-character alphabet without padding. Decoding reverses the alphabet step, reads
 * the salt back from the first two bytes and applies the same XOR.
 */
#include "LinkToken.h"

#include "Prng.h"

#include <array>

namespace searchsim {
namespace {

// The 64 URL-safe base64url characters; a character's index is its 6-bit value.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint64_t kKeySeed = 0x5EA2C4D1ULL;

// XOR with a key stream chosen by a two-byte salt from the target, which
// leads the token: tokens look random from their first character, and
// applying the stream twice gives the text back.
std::string Scramble(std::string_view bytes, std::uint64_t salt)
{
    Prng key(kKeySeed ^ salt);
    std::string out(bytes);
    for (char& c : out)
        c = static_cast<char>(c ^ static_cast<char>(key.Next()));
    return out;
}

std::array<int, 256> DecodeTable()
{
    std::array<int, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

} // namespace

std::string EncodeLinkToken(std::string_view target)
{
    // The salt is the low 16 bits of the target's hash, so equal targets always get equal tokens.
    const std::uint64_t salt = StableHash(target) & 0xFFFF;
    const std::string bytes = std::string{static_cast<char>(salt >> 8), static_cast<char>(salt & 0xFF)} +
                              Scramble(target, salt);
    std::string out;
    unsigned bits = 0;
    int count = 0;
    // Bits build up MSB first, and each full 6 bits become one character. Unsigned overflow in
    // `bits` only drops high bits that have already been written, and fewer than 14 bits are ever
    // pending.
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += kAlphabet[(bits >> count) & 0x3F];
        }
    }
    // The leftover bits are padded with zeros on the right. For example, target "ab" makes 4 bytes
    // (32 bits), which gives 5 full characters plus one for the last 2 bits, 6 in all.
    if (count > 0)
        out += kAlphabet[(bits << (6 - count)) & 0x3F];
    return out;
}

std::optional<std::string> DecodeLinkToken(std::string_view token)
{
    static const std::array<int, 256> kTable = DecodeTable();
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : token) {
        const int value = kTable[c];
        // Any character outside the alphabet, '=' included, makes the token invalid.
        if (value < 0)
            return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    // At least three characters (18 bits) are needed for the two salt bytes; "AB" decodes to one
    // byte and is rejected. The bits left over at the end are the encoder's zero padding and are
    // dropped.
    if (bytes.size() < 2)
        return std::nullopt;
    const std::uint64_t salt = static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[0])) << 8 |
                               static_cast<unsigned char>(bytes[1]);
    return Scramble(std::string_view(bytes).substr(2), salt);
}

} // namespace searchsim
