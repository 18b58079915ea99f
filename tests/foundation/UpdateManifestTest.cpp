/*
 * Tests the update checks that work on manifest text and local records: reading VERNUM and other
 * key=value fields, comparing dotted versions numerically, and deciding whether a stored refusal
 * still holds a manifest back. The refusal records are also written to a temporary folder and read
 * back, so a record that is read again must give the same answer as the one in memory. The
 * remaining tests cover the manifest URL built under a base URL and signatures made with freshly
 * generated key pairs, which must match only the exact manifest bytes, the right key and an intact
 * signature.
 */
#include "RefusedUpdate.h"
#include "Signing.h"
#include "TempFolder.h"
#include "UpdateFixtures.h"
#include "UpdateManifest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Each case pairs a manifest with the version expected from it, or nullopt where none may be read.
TEST(ManifestVersionTest, VernumLineAloneWithDigitsAndDots)
{
    using namespace std::string_view_literals;
    // Parts of nine digits up to the whole's length.
    std::string longest;
    // Every tenth character is a dot, so the parts are nine 9s each; for a length of 25 this gives
    // 999999999.999999999.99999.
    while (longest.size() < kMaxVersionBytes)
        longest += longest.size() % 10 == 9 ? '.' : '9';
    ASSERT_EQ(longest.size(), kMaxVersionBytes);
    // Guards that the length does not end on a dot, which would make the longest case invalid by
    // itself.
    ASSERT_NE(longest.back(), '.');
    const struct {
        std::string manifest;
        std::optional<std::string> version;
    } cases[] = {
        {"VERNUM=1.1.8", "1.1.8"},
        {"[vorn]\r\nVERNUM = 1.1.8 \r\nPRODUCT=vorn\r\n", "1.1.8"},
        {"VERNUM\t=\t1.2.0\nVERNUM=9.9.9\n", "1.2.0"},
        {"XVERNUM=9.9.9\nVERNUM=1.1.8\n", "1.1.8"},
        {"XVERNUM=9.9.9\n", std::nullopt},
        {"VERNUMX=9.9.9\n", std::nullopt},
        {"vernum=1.1.8\n", std::nullopt},
        {"VERNUM 1.1.8\n", std::nullopt},
        // An empty value stays empty; the next line is not its value.
        {"VERNUM=\nPRODUCT=vorn\n", std::nullopt},
        {"VERNUM=\n1.1.8\n", std::nullopt},
        {"VERNUM=1.1.8 beta\n", std::nullopt},
        {"VERNUM=v1.1.8\n", std::nullopt},
        {"VERNUM=1..8\n", std::nullopt},
        {"VERNUM=.1.8\n", std::nullopt},
        {"VERNUM=1.8.\n", std::nullopt},
        {"VERNUM=" + longest, longest},
        {"VERNUM=" + longest + "1", std::nullopt},
        // A part of more than nine digits: no version could ever follow it.
        {"VERNUM=999999999999999999999.1", std::nullopt},
        {"VERNUM=1.1.1234567890", std::nullopt},
        {"VERNUM=1.1.0123456789", std::nullopt},
        {"VERNUM=123456789.1.999999999", "123456789.1.999999999"},
        // A control character anywhere refuses the whole manifest.
        {std::string("VERNUM=1.1.8\0\n"sv), std::nullopt},
        {"VERNUM=1.1.8\nNOTE=a\x01b\n", std::nullopt},
        {"VERNUM=1.1.8\x7f\n", std::nullopt},
        {"VERNUM=1.1.8\rPRODUCT=vorn\n", std::nullopt},
        // C1 controls too, U+0080 and U+009F as UTF-8; other text beyond
        // ASCII stays, its bytes 80 to 9F included.
        {"VERNUM=1.1.8\nNOTE=a\xc2\x80" "b\n", std::nullopt},
        {"VERNUM=1.1.8\nNOTE=\xc2\x9f\n", std::nullopt},
        {"VERNUM=1.1.8\nNOTE=a\xc2\xa0\xe7\x89\x88\xe6\x9c\xac\n", "1.1.8"},
        {"", std::nullopt},
    };
    // PrintToString escapes control bytes, so a failing manifest shows readably.
    for (const auto& [manifest, version] : cases)
        EXPECT_EQ(ManifestVersion(manifest), version) << testing::PrintToString(manifest);
}

// The key must match the whole key: a PRODUCT key is not found inside XPRODUCT. The value is
// everything after the first '=', trimmed of blanks and the line's \r, and a line without '='
// (SIZE) is skipped, so the later SIZE=3 wins. A missing key or empty value gives "".
TEST(ManifestFieldsTest, KeyMatchedWholeValueOnItsOwnLine)
{
    const std::optional<ManifestFields> fields =
        ManifestFields::Read("XPRODUCT=other\n CHANNEL = stable \r\nPACKAGE=a=b\nSIZE\nSHA256=\nSIZE=3\n");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->Value("PRODUCT"), "");
    EXPECT_EQ(fields->Value("XPRODUCT"), "other");
    EXPECT_EQ(fields->Value("CHANNEL"), "stable");
    EXPECT_EQ(fields->Value("PACKAGE"), "a=b");
    EXPECT_EQ(fields->Value("SHA256"), "");
    EXPECT_EQ(fields->Value("SIZE"), "3");
}

// Parts are compared as numbers, not text: in 1.1.9 against 1.1.10, 9 < 10 makes the second newer.
// A missing part counts as 0, leading zeros and surrounding whitespace are ignored, and an invalid
// version on either side gives false.
TEST(NewerVersionTest, ComparesDottedPartsAsNumbers)
{
    const struct {
        const char* installed;
        const char* newest;
        bool newer;
    } cases[] = {
        {"1.1.7", "1.1.8", true},
        {"1.1.7", "1.2", true},
        {"1.1.7", "1.1.7", false},
        {"1.1.8", "1.1.7", false},
        {"1.1.7", "1.1.10", true},
        {"1.1.10", "1.1.9", false},
        {"1.1.9", "1.1.10", true},
        {"1.1", "1.1.9", true},
        {"1.1.9", "1.1", false},
        {"1.1", "1.1.0", false}, // a missing part is 0
        {"1.1.0", "1.1", false},
        {"1.1.7", "1.1.07", false}, // leading zeros say nothing
        {"1.1.7", "1.1.7.1", true},
        {"2.0", "10.0", true},
        {"1.1.7", "1.1.999999999", true},
        {"1.1.999999998", "1.1.999999999", true},
        {"1.1.999999999", "1.2", true},
        // A part of more than nine digits makes no version, either side.
        {"1.1.7", "1.1.9999999999", false},
        {"999999999999999999999.1", "1.1.8", false},
        {" 1.1.7\t", "1.1.7\r\n", false},
        {" 1.1.7\t", "1.1.8\r\n", true},
        // Only version numbers are compared: anything else is never newer,
        // nor is anything newer than it.
        {"1.1.7", "", false},
        {"1.1.7", "1.1.9 beta", false},
        {"1.1.7", "1..9", false},
        {"1.1.9\ninstalled", "1.1.8", false},
    };
    for (const auto& [installed, newest, newer] : cases)
        EXPECT_EQ(IsNewerVersion(installed, newest), newer) << installed << " -> " << newest;
}

// Which manifests the program does not have the updater try again: one
// refused for what it says until it changes; one whose package arrived
// wrong three times in a row, for a day after the last.
TEST(RefusedUpdateTest, HoldsBackWhatTheManifestSaysAndRepeatedWrongArrivalsForADay)
{
    using namespace std::chrono_literals;
    // Turns an age into epoch seconds at the record's resolution; a negative age gives a time in
    // the future.
    const auto now = std::chrono::system_clock::now();
    const auto secondsAt = [&](std::chrono::system_clock::duration ago) {
        return std::chrono::duration_cast<std::chrono::seconds>((now - ago).time_since_epoch()).count();
    };
    // The manifest's version and hash are the ones a record must match for a hold to apply.
    const std::string hash(64, 'a');
    const std::optional<ManifestFields> manifest = ManifestFields::Read("VERNUM=1.1.8\nSHA256=" + hash + "\n");
    ASSERT_TRUE(manifest);
    const struct {
        const char* what;
        RefusalKind kind;
        std::string version;
        std::string sha256;
        int wrongArrivals;
        std::chrono::system_clock::duration ago;
        bool holds;
    } cases[] = {
        {"not newer", RefusalKind::NotNewer, "1.1.8", hash, 0, 0s, true},
        {"invalid", RefusalKind::ManifestInvalid, "1.1.8", hash, 0, 1000h, true},
        {"invalid, another hash", RefusalKind::ManifestInvalid, "1.1.8", std::string(64, 'b'), 0, 0s, false},
        {"invalid, another version", RefusalKind::ManifestInvalid, "1.1.9", hash, 0, 0s, false},
        {"mismatch once", RefusalKind::PackageMismatch, "1.1.8", hash, 1, 0s, false},
        {"mismatch twice", RefusalKind::PackageMismatch, "1.1.8", hash, 2, 0s, false},
        {"mismatch three times, just now", RefusalKind::PackageMismatch, "1.1.8", hash, 3, 0s, true},
        {"cut three times, an hour ago", RefusalKind::DownloadFailed, "1.1.8", hash, 3, 1h, true},
        {"mismatch four times, a day ago", RefusalKind::PackageMismatch, "1.1.8", hash, 4, 24h, false},
        {"mismatch three times, in the future", RefusalKind::PackageMismatch, "1.1.8", hash, 3, -1h, false},
        {"mismatch three times, another hash", RefusalKind::PackageMismatch, "1.1.8", std::string(64, 'b'), 3, 0s,
         false},
        {"install failed", RefusalKind::InstallFailed, "1.1.8", hash, 3, 0s, false},
        {"manifest unavailable", RefusalKind::ManifestUnavailable, "", "", 0, 0s, false},
    };
    // A refusal for what the manifest says (NotNewer, ManifestInvalid) holds as long as the
    // version and hash match, even 1000 hours on. Wrong arrivals hold only from the third on and
    // for under 24 hours, and never with a future time or another hash. InstallFailed and
    // ManifestUnavailable never hold.
    for (const auto& [what, kind, version, sha256, wrongArrivals, ago, holds] : cases) {
        const RefusedUpdate refused{{kind, "why"}, version, sha256, "run", wrongArrivals, secondsAt(ago)};
        EXPECT_EQ(refused.HoldsBack(*manifest, now), holds) << what;
        // What it holds back, it holds back as the record reads again.
        TempFolder folder;
        // The record is written as Vorn.refused and read from the base path folder/Vorn, so the
        // reader adds the suffix itself.
        WriteFile(folder / "Vorn.refused", RecordText(refused));
        const std::optional<RefusedUpdate> read = ReadRefusedUpdate(folder / "Vorn");
        ASSERT_TRUE(read) << what;
        EXPECT_EQ(read->HoldsBack(*manifest, now), holds) << what;
    }
}

// Any trailing slashes on the base collapse into one before the channel, product and file name are
// appended.
TEST(ManifestUrlTest, ChannelAndProductUnderTheBase)
{
    EXPECT_EQ(ManifestUrl("https://updates.example"), "https://updates.example/stable/vorn/R/version.ini");
    EXPECT_EQ(ManifestUrl("https://updates.example/x//"), "https://updates.example/x/stable/vorn/R/version.ini");
}

class SignatureTest : public testing::Test {
protected:
    // Each test gets a fresh key pair, so no signature can match across tests.
    const SigningKeys maker_ = MakeSigningKeys();
    const std::string manifest_ = "VERNUM=1.1.8\nPRODUCT=vorn\n";
};

TEST_F(SignatureTest, MakersSignatureOfTheExactBytesChecksOut)
{
    const std::string signature = SignManifest(manifest_, maker_.secretKey);
    EXPECT_TRUE(IsSignedBy(manifest_, signature, maker_.publicKey));
    // Trailing line breaks on the signature and the key are tolerated; the manifest bytes must
    // match exactly.
    EXPECT_TRUE(IsSignedBy(manifest_, signature + "\r\n", maker_.publicKey + "\n"));
}

TEST_F(SignatureTest, AnythingElseIsRefused)
{
    const std::string signature = SignManifest(manifest_, maker_.secretKey);
    std::string changed = manifest_;
    // Changes one byte inside the version line.
    changed[8] = '9';
    EXPECT_FALSE(IsSignedBy(changed, signature, maker_.publicKey));
    // A line break added to the manifest fails, unlike one added to the signature above.
    EXPECT_FALSE(IsSignedBy(manifest_ + "\n", signature, maker_.publicKey));
    EXPECT_FALSE(IsSignedBy(manifest_, SignManifest(manifest_, MakeSigningKeys().secretKey), maker_.publicKey));
    EXPECT_FALSE(IsSignedBy(manifest_, signature, MakeSigningKeys().publicKey));
    EXPECT_FALSE(IsSignedBy(manifest_, signature.substr(0, 40), maker_.publicKey));
    EXPECT_FALSE(IsSignedBy(manifest_, "not base64 at all!", maker_.publicKey));
    EXPECT_FALSE(IsSignedBy(manifest_, "", maker_.publicKey));
    EXPECT_FALSE(IsSignedBy(manifest_, signature, ""));
}

TEST(SigningTest, RefusesAKeyThatIsNotASecretKey)
{
    // Passing a public key where a secret key belongs throws instead of producing a signature.
    EXPECT_THROW(SignManifest("x", MakeSigningKeys().publicKey), std::invalid_argument);
}

} // namespace
