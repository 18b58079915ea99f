// The updater end to end on loopback: what it installs, what it refuses,
// and that the program always starts again.
#include "ProgramFolder.h"
#include "TempFolder.h"
#include "UpdateFixtures.h"
#include "UpdateManifest.h"
#include "Updater.h"

#include <gtest/gtest.h>

#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

extern char** environ;

namespace {

constexpr char kManifestPath[] = "/stable/vorn/R/version.ini";
constexpr char kPackagePath[] = "/stable/vorn/R/Vorn-1.1.8";

// A program that tells who it is and how it was started.
std::string Program(const std::string& name)
{
    return "#!/bin/sh\nfolder=$(dirname \"$0\")\necho \"" + name +
           " $*\" > \"$folder/ran.new\" && mv \"$folder/ran.new\" \"$folder/ran\"\n";
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

struct ManifestFields {
    std::string version = "1.1.8";
    std::string product = "vorn";
    std::string channel = "stable";
    std::string package = "Vorn-1.1.8";
    std::string size{};   // empty: the package's
    std::string sha256{}; // empty: the package's
};

std::string Manifest(const std::string& package, const ManifestFields& fields = {})
{
    return "[vorn]\nVERNUM=" + fields.version + "\nPRODUCT=" + fields.product + "\nCHANNEL=" + fields.channel +
           "\nPACKAGE=" + fields.package + "\nSIZE=" + (fields.size.empty() ? std::to_string(package.size()) : fields.size) +
           "\nSHA256=" + (fields.sha256.empty() ? Sha256Hex(package) : fields.sha256) + "\n";
}

std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class UpdaterTest : public testing::Test {
protected:
    UpdaterTest()
    {
        WriteFile(install_ / "Vorn", kOldProgram, 0755);
        settings_ = {maker_.publicKey, install_.Path(), logs_.Path(), "1.1.7", ""};
    }

    void Publish(const std::string& manifest) { server_.PutSigned(kManifestPath, manifest, maker_.secretKey); }
    void PublishPackage(const ManifestFields& fields = {})
    {
        Publish(Manifest(kNewProgram, fields));
        server_.Put(kPackagePath, kNewProgram);
    }
    std::vector<std::string> Arguments() const { return {"-path", server_.BaseUrl() + kManifestPath, "-run", "Vorn"}; }
    int Run() { return RunUpdater(Arguments(), settings_); }
    std::string Log() const { return ReadFile(logs_ / "Novarel.log"); }
    // The line the restarted program wrote; consumed, so the next start writes anew.
    std::string Restarted()
    {
        const std::string ran = install_ / "ran";
        const std::string line = ReadWhenPresent(ran).value_or("did not start");
        unlink(ran.c_str());
        return line;
    }

    const std::string kOldProgram = Program("old");
    const std::string kNewProgram = Program("new");
    const SigningKeys maker_ = MakeSigningKeys();
    UpdateServer server_;
    TempFolder install_;
    TempFolder logs_;
    UpdaterSettings settings_;
};

TEST_F(UpdaterTest, InstallsASignedNewerPackageAndStartsIt)
{
    PublishPackage();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Restarted(), "new execalways\n");
    EXPECT_EQ(ReadFile(install_ / "Vorn"), kNewProgram);
    EXPECT_EQ(Log(), "installed 1.1.8\n");
    EXPECT_EQ(FilesIn(install_.Path()), (std::set<std::string>{"Vorn", "Vorn.version"}));

    // The same manifest again: that version is installed now.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Restarted(), "new execalways\n");
    EXPECT_EQ(Log(), "installed 1.1.8\nrefused: 1.1.8 is not newer than 1.1.8\n");
}

TEST_F(UpdaterTest, EveryRefusalLeavesTheOldProgramAndStartsIt)
{
    const std::string otherBytes = Program("other");
    const struct {
        const char* what;
        std::function<void()> serve;
        const char* logged;
    } cases[] = {
        {"nothing published", [] {}, "refused: manifest unavailable"},
        {"someone else's signature",
         [&] {
             server_.PutSigned(kManifestPath, Manifest(kNewProgram), MakeSigningKeys().secretKey);
             server_.Put(kPackagePath, kNewProgram);
         },
         "refused: manifest not signed by the maker"},
        {"same version", [&] { PublishPackage({.version = "1.1.7"}); }, "refused: 1.1.7 is not newer than 1.1.7"},
        {"byte-wise older", [&] { PublishPackage({.version = "1.1.10"}); },
         "refused: 1.1.10 is not newer than 1.1.7"},
        {"rolled back",
         [&] {
             WriteFile(install_ / "Vorn.version", "1.1.9\n");
             PublishPackage();
         },
         "refused: 1.1.8 is not newer than 1.1.9"},
        {"other product", [&] { PublishPackage({.product = "other"}); }, "refused: manifest is not for this product"},
        {"other channel", [&] { PublishPackage({.channel = "beta"}); }, "refused: manifest is not for this channel"},
        {"package outside the folder", [&] { PublishPackage({.package = "../Vorn-1.1.8"}); },
         "refused: manifest names no plain package file"},
        {"no size", [&] { PublishPackage({.size = "lots"}); }, "refused: manifest names no valid package size"},
        {"no checksum", [&] { PublishPackage({.sha256 = "abc"}); }, "refused: manifest names no valid SHA-256"},
        {"other bytes", [&] { PublishPackage({.sha256 = Sha256Hex(otherBytes)}); },
         "refused: package SHA-256 differs from the manifest"},
        {"longer than said", [&] { PublishPackage({.size = std::to_string(kNewProgram.size() - 1)}); },
         "refused: package is larger than the manifest says"},
        {"shorter than said", [&] { PublishPackage({.size = std::to_string(kNewProgram.size() + 1)}); },
         "refused: package is smaller than the manifest says"},
        {"package missing", [&] { Publish(Manifest(kNewProgram)); }, "refused: package download failed"},
    };
    for (const auto& [what, serve, logged] : cases) {
        SCOPED_TRACE(what);
        server_.Clear();
        unlink((install_ / "Vorn.version").c_str());
        unlink((logs_ / "Novarel.log").c_str());
        serve();
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Restarted(), "old execalways\n");
        EXPECT_EQ(ReadFile(install_ / "Vorn"), kOldProgram);
        EXPECT_EQ(Log(), std::string(logged) + "\n");
        std::set<std::string> files = FilesIn(install_.Path());
        files.erase("Vorn.version");
        EXPECT_EQ(files, std::set<std::string>{"Vorn"});
    }
}

TEST_F(UpdaterTest, OtherArgumentsAreRefusedAndStartNothing)
{
    const std::string url = server_.BaseUrl() + kManifestPath;
    PublishPackage();
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"-path", url},
        {"-run", "Vorn", "-path", url},
        {"-path", url, "-run", "../Vorn"},
        {"-path", url, "-run", "Vorn", "execalways"},
    };
    for (const std::vector<std::string>& arguments : refused)
        EXPECT_EQ(RunUpdater(arguments, settings_), 2);
    EXPECT_EQ(server_.Requests(), 0);
    EXPECT_EQ(ReadFile(install_ / "Vorn"), kOldProgram);
    const std::string usage = "refused: usage: Novarel -path <manifest URL> -run <program name>\n";
    EXPECT_EQ(Log(), usage + usage + usage + usage + usage);
}

// Runs a program with our environment and VORN_DATA_DIR set; its exit status.
int RunProgram(const std::vector<std::string>& arguments, const std::string& dataFolder)
{
    std::vector<std::string> environment{"VORN_DATA_DIR=" + dataFolder};
    for (char** variable = environ; *variable; ++variable) {
        if (std::string_view(*variable).substr(0, 14) != "VORN_DATA_DIR=")
            environment.emplace_back(*variable);
    }
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<std::string> argv = arguments;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, pointers(argv).data(), pointers(environment).data()) != 0)
        return -1;
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(UpdaterTest, InstalledUpdaterTrustsOnlyItsBuiltInKey)
{
    // Beside the program, as installed; the test's key is not the one built in.
    const std::string updater = install_ / "Novarel";
    std::filesystem::copy_file(platform::ProgramFolder() + "/Novarel", updater);
    PublishPackage();
    EXPECT_EQ(RunProgram({updater, "-path", server_.BaseUrl() + kManifestPath, "-run", "Vorn"}, logs_.Path()), 1);
    EXPECT_EQ(Restarted(), "old execalways\n");
    EXPECT_EQ(ReadFile(install_ / "Vorn"), kOldProgram);
    const std::string log = Log();
    EXPECT_TRUE(log == "refused: no update key built in\n" || log == "refused: manifest not signed by the maker\n")
        << log;
}

TEST(SigningToolTest, MakesKeysAndSignaturesTheUpdateCheckAccepts)
{
    TempFolder folder;
    const std::string tool = platform::ProgramFolder() + "/vornsign";
    const std::string secret = folder / "maker.key";
    const std::string pub = folder / "maker.pub";
    const std::string manifest = folder / "version.ini";
    WriteFile(manifest, "VERNUM=1.1.8\n");
    ASSERT_EQ(RunProgram({tool, "keygen", secret, pub}, folder.Path()), 0);
    struct stat info {};
    ASSERT_EQ(stat(secret.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(RunProgram({tool, "sign", secret, manifest}, folder.Path()), 0);
    EXPECT_TRUE(IsSignedBy(ReadFile(manifest), ReadFile(manifest + ".sig"), ReadFile(pub)));

    const std::string key = ReadFile(secret);
    EXPECT_NE(RunProgram({tool, "keygen", secret, folder / "other.pub"}, folder.Path()), 0);
    EXPECT_EQ(ReadFile(secret), key) << "a key was overwritten";
}

} // namespace
