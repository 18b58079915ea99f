// The updater end to end on loopback: what it installs, what it refuses,
// and that the program always starts again.
#include "ProgramFolder.h"
#include "RefusedUpdate.h"
#include "StalledNameServer.h"
#include "TempFolder.h"
#include "UpdateFixtures.h"
#include "UpdateManifest.h"
#include "Updater.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

// The process's environment, which RunProgram passes on to each program it starts.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Where the loopback server publishes the manifest; the updater is pointed at it by -path.
constexpr char kManifestPath[] = "/stable/vorn/R/version.ini";
// Where the tests serve the 1.1.8 package.
constexpr char kPackagePath[] = "/stable/vorn/R/Vorn-1.1.8";
// What the updater keeps in the program folder besides the program.
const std::set<std::string> kInstalledFiles{".Novarel.lock", "Vorn", "Vorn.version"};

// A program that tells who it is and how it was started.
std::string Program(const std::string& name)
{
    // A shell script that writes its name and arguments to ran.new and then renames that to ran,
    // so a reader never sees a half-written line. For example, "old execalways" means the old
    // program was started with the argument execalways.
    return "#!/bin/sh\nfolder=$(dirname \"$0\")\necho \"" + name +
           " $*\" > \"$folder/ran.new\" && mv \"$folder/ran.new\" \"$folder/ran\"\n";
}

// The names in the folder, without its subfolders.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// True once `done` is, within 10 s.
bool WaitUntil(const std::function<bool()>& done)
{
    // Checks every 10 ms and gives up when the 10 s deadline has passed.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Something other than a regular file, planted where the updater keeps one.
struct Planted {
    const char* what;
    std::function<void(const std::string& path)> plant;
};

// A symbolic link to `linkTarget`, a FIFO and a folder.
std::vector<Planted> NotRegularFiles(const std::string& linkTarget)
{
    // Each planter uses ASSERT_EQ, which fails the test and returns from the lambda when the call
    // fails.
    return {
        {"symbolic link",
         [linkTarget](const std::string& path) { ASSERT_EQ(symlink(linkTarget.c_str(), path.c_str()), 0); }},
        {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
    };
}

// Each test gets a fresh signing key pair, a loopback server, a program folder holding the old
// program, and a logs folder.
class UpdaterTest : public testing::Test {
protected:
    UpdaterTest()
    {
        // Mode 0755, so the restarted old program can be run.
        WriteFile(install_ / "Vorn", kOldProgram, 0755);
        // The updater trusts maker_'s public key and takes 1.1.7 as the installed version, so a
        // published 1.1.8 is newer.
        settings_ = {maker_.publicKey, install_.Path(), logs_.Path(), "1.1.7", ""};
    }

    // Signed with maker_'s secret key, which matches the key in settings_.
    void Publish(const std::string& manifest) { server_.PutSigned(kManifestPath, manifest, maker_.secretKey); }
    void PublishPackage(const PackageManifestFields& fields = {})
    {
        // A manifest describing kNewProgram, with fields overriding its defaults, and the package
        // bytes served at kPackagePath.
        Publish(PackageManifest(kNewProgram, fields));
        server_.Put(kPackagePath, kNewProgram);
    }
    // Back to the old program with nothing served, recorded or logged.
    void StartAfresh()
    {
        server_.Clear();
        WriteFile(install_ / "Vorn", kOldProgram, 0755);
        // remove_all does not fail when the file is already gone.
        std::filesystem::remove_all(install_ / "Vorn.version");
        std::filesystem::remove_all(logs_ / "Novarel.log");
    }
    // A run that refuses, logging `reason`, and starts the old program again.
    void ExpectRefusal(const std::string& reason)
    {
        // Exit code 1, the old program started again and left unchanged, and exactly one refusal
        // line in the log.
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Restarted(), "old execalways\n");
        EXPECT_EQ(ReadFile(install_ / "Vorn"), kOldProgram);
        EXPECT_EQ(Log(), "refused: " + reason + "\n");
    }
    // The one form of arguments the updater accepts; OtherArgumentsAreRefusedAndStartNothing tries
    // the others.
    std::vector<std::string> Arguments() const { return {"-path", server_.BaseUrl() + kManifestPath, "-run", "Vorn"}; }
    int Run() { return RunUpdater(Arguments(), settings_); }
    std::string Log() const { return ReadFile(logs_ / "Novarel.log"); }
    // The line the restarted program wrote; consumed, so the next start writes anew.
    std::string Restarted()
    {
        const std::string ran = install_ / "ran";
        // "did not start" is used when ReadWhenPresent gives nothing for the file.
        const std::string line = ReadWhenPresent(ran).value_or("did not start");
        // Removed, so the next check sees only the next start.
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

// Versions compare part by part as numbers, as in the program's check.
TEST_F(UpdaterTest, InstallsAVersionNewerByItsNumbers)
{
    // Compared part by part, 10 is greater than 7, so 1.1.10 is newer than 1.1.7, although
    // compared as text "1.1.10" would sort before "1.1.7".
    PublishPackage({.version = "1.1.10"});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Restarted(), "new execalways\n");
    EXPECT_EQ(ReadFile(install_ / "Vorn.version"), "1.1.10\n");
}

TEST_F(UpdaterTest, InstallsASignedNewerPackageAndStartsIt)
{
    PublishPackage();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Restarted(), "new execalways\n");
    EXPECT_EQ(ReadFile(install_ / "Vorn"), kNewProgram);
    EXPECT_EQ(Log(), "installed 1.1.8\n");
    EXPECT_EQ(FilesIn(install_.Path()), kInstalledFiles);

    // The same manifest again: that version is installed now.
    EXPECT_EQ(Run(), 1);
    // The second run is refused, but the restart runs the program installed just before.
    EXPECT_EQ(Restarted(), "new execalways\n");
    EXPECT_EQ(Log(), "installed 1.1.8\nrefused: 1.1.8 is not newer than 1.1.8\n");
}

TEST_F(UpdaterTest, EveryRefusalLeavesTheOldProgramAndStartsIt)
{
    const std::string otherBytes = Program("other");
    const struct {
        const char* what;
        std::function<void()> serve;
        const char* reason;
        RefusalKind kind;
    } cases[] = {
        {"nothing published", [] {}, "manifest unavailable", RefusalKind::ManifestUnavailable},
        {"someone else's signature",
         [&] {
             // A validly formed signature, but made with a fresh key pair, not the maker's.
             server_.PutSigned(kManifestPath, PackageManifest(kNewProgram), MakeSigningKeys().secretKey);
             server_.Put(kPackagePath, kNewProgram);
         },
         "manifest not signed by the maker", RefusalKind::ManifestUnsigned},
        {"same version", [&] { PublishPackage({.version = "1.1.7"}); }, "1.1.7 is not newer than 1.1.7", RefusalKind::NotNewer},
        {"empty version", [&] { PublishPackage({.version = ""}); }, "manifest names no valid version", RefusalKind::ManifestInvalid},
        {"version with words", [&] { PublishPackage({.version = "1.1.9 beta"}); },
         "manifest names no valid version", RefusalKind::ManifestInvalid},
        // No real version could ever follow it.
        {"version part of more than nine digits", [&] { PublishPackage({.version = "999999999999999999999.1"}); },
         "manifest names no valid version", RefusalKind::ManifestInvalid},
        {"version under a longer key",
         [&] {
             // Cuts off as many leading bytes as "[vorn]\n" has and puts "X" in front, so the
             // version stands under a longer key than the one read.
             Publish("X" + PackageManifest(kNewProgram).substr(std::string("[vorn]\n").size()));
             server_.Put(kPackagePath, kNewProgram);
         },
         "manifest names no valid version", RefusalKind::ManifestInvalid},
        {"NUL in the version", [&] { PublishPackage({.version = std::string("1.1.9\0", 6)}); },
         "manifest holds a control character", RefusalKind::ManifestInvalid},
        {"control character in another line",
         [&] {
             // An escape sequence on a line after the version.
             Publish(PackageManifest(kNewProgram) + "NOTE=a\x1b[2Jb\n");
             server_.Put(kPackagePath, kNewProgram);
         },
         "manifest holds a control character", RefusalKind::ManifestInvalid},
        {"C1 control character in another line",
         [&] {
             // A C1 control character written as its two UTF-8 bytes.
             Publish(PackageManifest(kNewProgram) + "NOTE=a\xc2\x9b" "2Jb\n");
             server_.Put(kPackagePath, kNewProgram);
         },
         "manifest holds a control character", RefusalKind::ManifestInvalid},
        {"older by its numbers", [&] { PublishPackage({.version = "1.1.6"}); }, "1.1.6 is not newer than 1.1.7", RefusalKind::NotNewer},
        {"older than recorded by its numbers",
         [&] {
             // The recorded 1.1.10 wins over the installed 1.1.7 as the version to beat, and 1.1.9
             // is older by its numbers.
             WriteFile(install_ / "Vorn.version", "1.1.10\n");
             PublishPackage({.version = "1.1.9"});
         },
         "1.1.9 is not newer than 1.1.10", RefusalKind::NotNewer},
        {"rolled back",
         [&] {
             WriteFile(install_ / "Vorn.version", "1.1.9\n");
             PublishPackage();
         },
         "1.1.8 is not newer than 1.1.9", RefusalKind::NotNewer},
        // The record's bytes reach the log only escaped: no line of their own.
        {"record holding lines and controls",
         [&] {
             // The record's whole text, less its final newline, stands for the version in the
             // reason. Newline becomes \x0a, ESC \x1b, the C1 bytes \xc2\x9b, and the backslash
             // \x5c, so the log line stays one line.
             WriteFile(install_ / "Vorn.version", "1.1.9\ninstalled 9.9.9\x1b[2J\xc2\x9b\\x\n");
             PublishPackage();
         },
         "1.1.8 is not newer than 1.1.9\\x0ainstalled 9.9.9\\x1b[2J\\xc2\\x9b\\x5cx", RefusalKind::NotNewer},
        {"other product", [&] { PublishPackage({.product = "other"}); }, "manifest is not for this product", RefusalKind::ManifestInvalid},
        {"other channel", [&] { PublishPackage({.channel = "beta"}); }, "manifest is not for this channel", RefusalKind::ManifestInvalid},
        {"package outside the folder", [&] { PublishPackage({.package = "../Vorn-1.1.8"}); },
         "manifest names no plain package file", RefusalKind::ManifestInvalid},
        {"no size", [&] { PublishPackage({.size = "lots"}); }, "manifest names no valid package size", RefusalKind::ManifestInvalid},
        {"no checksum", [&] { PublishPackage({.sha256 = "abc"}); }, "manifest names no valid SHA-256", RefusalKind::ManifestInvalid},
        {"other bytes", [&] { PublishPackage({.sha256 = Sha256Hex(otherBytes)}); },
         "package SHA-256 differs from the manifest", RefusalKind::PackageMismatch},
        {"longer than said", [&] { PublishPackage({.size = std::to_string(kNewProgram.size() - 1)}); },
         "package is larger than the manifest says", RefusalKind::PackageMismatch},
        {"shorter than said", [&] { PublishPackage({.size = std::to_string(kNewProgram.size() + 1)}); },
         "package is smaller than the manifest says", RefusalKind::PackageMismatch},
        {"package missing", [&] { Publish(PackageManifest(kNewProgram)); }, "package download failed", RefusalKind::DownloadFailed},
    };
    // Each case starts from the old program with nothing served, serves its own setup, and expects
    // the refusal and its record.
    for (const auto& [what, serve, reason, kind] : cases) {
        SCOPED_TRACE(what);
        StartAfresh();
        serve();
        ExpectRefusal(reason);
        // The record beside the program says what the log says, and what kind of refusal it was.
        const std::optional<RefusedUpdate> record = ReadRefusedUpdate(install_ / "Vorn");
        ASSERT_TRUE(record);
        EXPECT_EQ(record->refusal.kind, kind);
        EXPECT_EQ("refused: " + record->refusal.reason + "\n", Log());
        // Besides a version record that some cases plant, only the lock file, the program and the
        // refusal record may remain.
        std::set<std::string> files = FilesIn(install_.Path());
        files.erase("Vorn.version");
        EXPECT_EQ(files, (std::set<std::string>{".Novarel.lock", "Vorn", "Vorn.refused"}));
    }
}

// The record names the manifest it refused, and which refusals the same
// manifest would get again; a run refusing another manifest writes its own,
// and an install takes it away.
TEST_F(UpdaterTest, ARefusalIsRecordedForTheProgramUntilAnInstall)
{
    // A hash of a different program, so the bytes that arrive never match the manifest.
    const std::string otherHash = Sha256Hex(Program("other"));
    PublishPackage({.sha256 = otherHash});
    EXPECT_EQ(Run(), 1);
    Restarted();
    const std::optional<RefusedUpdate> mismatch = ReadRefusedUpdate(install_ / "Vorn");
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->refusal.kind, RefusalKind::PackageMismatch);
    EXPECT_EQ(mismatch->version, "1.1.8");
    EXPECT_EQ(mismatch->sha256, otherHash);
    // Another download may bring the right bytes.
    EXPECT_FALSE(mismatch->HoldsForManifest());
    EXPECT_TRUE(mismatch->ForWhatArrived());
    EXPECT_EQ(mismatch->wrongArrivals, 1);

    // A passing fault says nothing of the manifest.
    server_.Clear();
    // The manifest differs from the first in its SHA-256 and its package is not served, so the
    // download fails.
    Publish(PackageManifest(kNewProgram));
    EXPECT_EQ(Run(), 1);
    Restarted();
    const std::optional<RefusedUpdate> missing = ReadRefusedUpdate(install_ / "Vorn");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->refusal.kind, RefusalKind::DownloadFailed);
    EXPECT_FALSE(missing->HoldsForManifest());
    // Another manifest gets another run.
    EXPECT_NE(missing->run, mismatch->run);

    // A successful install removes the refusal record.
    PublishPackage();
    EXPECT_EQ(Run(), 0);
    Restarted();
    EXPECT_FALSE(ReadRefusedUpdate(install_ / "Vorn"));
    EXPECT_EQ(FilesIn(install_.Path()), kInstalledFiles);
}

// Refusals of one manifest keep the record's run, so that the program
// tells them once; its package arriving wrong is counted in a row, and
// anything else of it ends the row.
TEST_F(UpdaterTest, RefusalsOfOneManifestKeepTheirRunAndCountWrongArrivalsInARow)
{
    // One valid manifest for the whole test; each refuse call serves different package bytes or a
    // different record under it.
    PublishPackage();
    const std::string program = install_ / "Vorn";
    // One refused run: it checks the record's kind and its count of wrong arrivals, and returns
    // the record's run, or an empty string when there is no record.
    const auto refuse = [&](const std::function<void()>& serve, RefusalKind kind, int wrongArrivals) {
        serve();
        EXPECT_EQ(Run(), 1);
        Restarted();
        const std::optional<RefusedUpdate> record = ReadRefusedUpdate(program);
        EXPECT_TRUE(record);
        if (!record)
            return std::string();
        EXPECT_EQ(record->refusal.kind, kind);
        EXPECT_EQ(record->wrongArrivals, wrongArrivals);
        return record->run;
    };
    // bytes is captured by value, because the returned lambda runs after serveBytes has returned.
    const auto serveBytes = [&](const std::string& bytes) { return [&, bytes] { server_.Put(kPackagePath, bytes); }; };
    // cut fails on size; altered has the right size, so it fails only on its hash.
    const std::string cut = kNewProgram.substr(0, kNewProgram.size() / 2);
    const std::string altered(kNewProgram.size(), '#');

    // Wrong bytes count 1 and 2, a 404 still counts 3 in the row, and the next wrong bytes count
    // 4, all under the same run.
    const std::string run = refuse(serveBytes(cut), RefusalKind::PackageMismatch, 1);
    EXPECT_EQ(refuse(serveBytes(altered), RefusalKind::PackageMismatch, 2), run);
    EXPECT_EQ(refuse([&] { server_.Put(kPackagePath, "", 404); }, RefusalKind::DownloadFailed, 3), run);
    EXPECT_EQ(refuse(serveBytes(altered), RefusalKind::PackageMismatch, 4), run);
    // The same manifest refused for another reason: the row ends, the run stays.
    EXPECT_EQ(refuse([&] { WriteFile(install_ / "Vorn.version", "1.1.8\n"); }, RefusalKind::NotNewer, 0), run);
    // Without the record, the same manifest's package is refused again, starting a new row at 1
    // under the same run.
    std::filesystem::remove(install_ / "Vorn.version");
    EXPECT_EQ(refuse(serveBytes(altered), RefusalKind::PackageMismatch, 1), run);
    // Another manifest is another run.
    EXPECT_NE(refuse([&] { PublishPackage({.sha256 = Sha256Hex(altered)}); server_.Put(kPackagePath, cut); },
                     RefusalKind::PackageMismatch, 1),
              run);

    // The valid package installs, and the install removes the record.
    PublishPackage();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Restarted(), "new execalways\n");
    EXPECT_FALSE(ReadRefusedUpdate(program));
}

TEST_F(UpdaterTest, OtherArgumentsAreRefusedAndStartNothing)
{
    const std::string url = server_.BaseUrl() + kManifestPath;
    PublishPackage();
    // No arguments, a missing -run, the wrong order, a path out of the folder, the version record,
    // the updater itself, and an extra argument.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"-path", url},
        {"-run", "Vorn", "-path", url},
        {"-path", url, "-run", "../Vorn"},
        {"-path", url, "-run", "Vorn.version"},
        {"-path", url, "-run", "Novarel"},
        {"-path", url, "-run", "Vorn", "execalways"},
    };
    // Each is refused with exit code 2 and logs a usage line.
    for (const std::vector<std::string>& arguments : refused)
        EXPECT_EQ(RunUpdater(arguments, settings_), 2);
    // Not one request reaches the server, so the arguments are refused before any download.
    EXPECT_EQ(server_.Requests(), 0);
    EXPECT_EQ(ReadFile(install_ / "Vorn"), kOldProgram);
    const std::string usage = "refused: usage: Novarel -path <manifest URL> -run Vorn\n";
    std::string logged;
    for (size_t i = 0; i < refused.size(); ++i)
        logged += usage;
    EXPECT_EQ(Log(), logged);
}

TEST_F(UpdaterTest, TwoUpdatersAtOnceLeaveTheNewerVersion)
{
    const std::string newest = Program("newest");
    const std::string newestPath = "/stable/vorn/R/Vorn-1.1.9";
    const struct {
        const char* what;
        bool olderFirst;
        const char* logged;
    } cases[] = {
        {"older one first, its package slow", true, "installed 1.1.8\ninstalled 1.1.9\n"},
        {"newer one first, its package slow", false, "installed 1.1.9\nrefused: 1.1.8 is not newer than 1.1.9\n"},
    };
    // Two runs overlap: the first is served one manifest and downloads its package slowly, and the
    // second is served the other. Either way 1.1.9 ends up installed; only the log's order shows
    // which ran first.
    for (const auto& [what, olderFirst, logged] : cases) {
        SCOPED_TRACE(what);
        StartAfresh();
        server_.Put(kPackagePath, kNewProgram);
        server_.Put(newestPath, newest);
        const auto publish = [&](bool older) {
            Publish(older ? PackageManifest(kNewProgram) : PackageManifest(newest, {.version = "1.1.9", .package = "Vorn-1.1.9"}));
        };
        const std::string slowPackage = olderFirst ? kPackagePath : newestPath;
        publish(olderFirst);
        // The first run's package is served slowly, so that run is still downloading when the
        // second run starts.
        server_.Trickle(slowPackage, 8, 50ms);
        std::thread first([this] { Run(); });
        // Waits until the first run has asked for its package, so it has already read its
        // manifest.
        EXPECT_TRUE(WaitUntil([&] { return server_.Requests(slowPackage) > 0; }));
        // The first is downloading; the second is served the other manifest.
        publish(!olderFirst);
        Run();
        first.join();
        EXPECT_EQ(ReadFile(install_ / "Vorn"), newest);
        EXPECT_EQ(ReadFile(install_ / "Vorn.version"), "1.1.9\n");
        EXPECT_EQ(Log(), logged);
        Restarted();
    }
}

// While the package trickles in, a newer version record appears, and the updater must read the
// record again before replacing the program.
TEST_F(UpdaterTest, InstalledVersionIsReadAgainJustBeforeTheProgramIsReplaced)
{
    PublishPackage();
    server_.Trickle(kPackagePath, 8, 50ms);
    int result = -1;
    std::thread updater([&] { result = Run(); });
    EXPECT_TRUE(WaitUntil([&] { return server_.Requests(kPackagePath) > 0; }));
    // Meanwhile something that takes no lock installed a newer version.
    WriteFile(install_ / "Vorn.version", "1.1.9\n");
    updater.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Restarted(), "old execalways\n");
    EXPECT_EQ(ReadFile(install_ / "Vorn"), kOldProgram);
    EXPECT_EQ(Log(), "refused: 1.1.8 is not newer than 1.1.9\n");
}

TEST_F(UpdaterTest, BusyProgramFolderIsWaitedForOnlyUntilTheDeadline)
{
    PublishPackage();
    // This process holds an exclusive flock on the updater's lock file for the whole run.
    const int held = open((install_ / ".Novarel.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // With a total deadline of 300 ms, the updater stops waiting for the lock and refuses.
    settings_.deadlines.total = 300ms;
    ExpectRefusal("another updater kept the program folder busy");
    close(held);
    // No request reaches the server, so the lock is taken before anything is fetched.
    EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(UpdaterTest, TricklingServerIsRefusedWhenItsTimeIsUp)
{
    const std::string signaturePath = std::string(kManifestPath) + ".sig";
    const struct {
        const char* what;
        std::string path;
        size_t bytesEvery100Ms;
        UpdateDeadlines deadlines;
        const char* logged;
    } cases[] = {
        {"manifest", kManifestPath, 1, {.manifest = 2s}, "refused: manifest not received in time"},
        {"signature", signaturePath, 1, {.manifest = 2s}, "refused: manifest not received in time"},
        {"package", kPackagePath, 1, {.packageBase = 2s, .packageBytesPerSecond = 1 << 30},
         "refused: package not received in time"},
        {"package beyond the whole run's cap", kPackagePath, 1, {.total = 2s},
         "refused: package not received in time"},
        // No time of its own, but ten seconds for its size.
        {"package given time for its size", kPackagePath, 16,
         {.packageBase = 0ms, .packageBytesPerSecond = kNewProgram.size() / 10}, "installed 1.1.8"},
    };
    // For the last case the script is 105 bytes, so packageBytesPerSecond is 10 and allows about
    // ten seconds; served 16 bytes every 100 ms, it arrives in about 0.7 s and installs.
    for (const auto& [what, path, bytes, deadlines, logged] : cases) {
        SCOPED_TRACE(what);
        StartAfresh();
        PublishPackage();
        server_.Trickle(path, bytes, 100ms);
        settings_.deadlines = deadlines;
        // The expected log line decides whether an install or a refusal is expected.
        const bool installs = std::string_view(logged).starts_with("installed");
        EXPECT_EQ(Run(), installs ? 0 : 1);
        EXPECT_EQ(Restarted(), installs ? "new execalways\n" : "old execalways\n");
        EXPECT_EQ(Log(), std::string(logged) + "\n");
    }
}

TEST_F(UpdaterTest, TemporaryFileOfAKilledUpdaterGoesOnTheNextRun)
{
    PublishPackage();
    server_.Trickle(kPackagePath, 1, 100ms);
    // The updater runs in a forked child, so SIGKILL ends only that process.
    const pid_t killed = fork();
    if (killed == 0) {
        Run();
        // _exit keeps the child from running the parent's exit handlers and test teardown.
        _exit(0);
    }
    ASSERT_GT(killed, 0);
    // True once the folder holds a name beyond the installed three, such as a file of the download
    // in progress.
    const auto leftBehind = [this] {
        for (const std::string& name : FilesIn(install_.Path())) {
            if (!kInstalledFiles.contains(name))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(WaitUntil(leftBehind));
    // Killed while the trickling download still has that file open; the file stays behind until
    // the next run removes it.
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    EXPECT_TRUE(leftBehind());

    PublishPackage();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Restarted(), "new execalways\n");
    EXPECT_EQ(FilesIn(install_.Path()), kInstalledFiles);
}

TEST_F(UpdaterTest, VersionRecordMustBeASmallRegularFile)
{
    TempFolder outside;
    const std::string secret = outside / "secret";
    // Reads as a newer version, so the updater must refuse rather than read it through a link.
    WriteFile(secret, "1.1.9 secret words\n");
    const std::string record = install_ / "Vorn.version";
    const auto refused = [&](const Planted& planted, const std::string& reason) {
        SCOPED_TRACE(planted.what);
        StartAfresh();
        PublishPackage();
        planted.plant(record);
        ExpectRefusal(reason);
    };
    for (const Planted& planted : NotRegularFiles(secret))
        refused(planted, "version record is not a regular file");
    // 4096 bytes of digits: a regular file, but one the updater refuses as too large.
    refused({"too large", [](const std::string& path) { WriteFile(path, std::string(4096, '9')); }},
            "version record is too large");
    // Nothing the updater did changed the file outside.
    EXPECT_EQ(ReadFile(secret), "1.1.9 secret words\n");
}

TEST_F(UpdaterTest, NewVersionRecordFollowsNoPlantedLink)
{
    TempFolder outside;
    const std::string victim = outside / "victim";
    WriteFile(victim, "untouched\n");
    // A link where the updater writes its new version record, pointing at a file outside.
    ASSERT_EQ(symlink(victim.c_str(), (install_ / "Vorn.version.new").c_str()), 0);
    PublishPackage();
    // The install succeeds and leaves a regular Vorn.version holding 1.1.8, while the linked file
    // outside stays untouched.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadFile(victim), "untouched\n");
    struct stat record {};
    ASSERT_EQ(lstat((install_ / "Vorn.version").c_str(), &record), 0);
    EXPECT_TRUE(S_ISREG(record.st_mode));
    EXPECT_EQ(ReadFile(install_ / "Vorn.version"), "1.1.8\n");
}

TEST_F(UpdaterTest, LogIsWrittenOnlyToARegularFile)
{
    TempFolder outside;
    const std::string victim = outside / "victim";
    WriteFile(victim, "untouched\n");
    const std::string log = logs_ / "Novarel.log";
    int reader = -1;
    std::vector<Planted> cases = NotRegularFiles(victim);
    // A FIFO with a reader already open, so writing to it would not block and could go unnoticed.
    cases.push_back({"FIFO being read", [&](const std::string& path) {
                         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                         reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                     }});
    for (const auto& [what, plant] : cases) {
        SCOPED_TRACE(what);
        StartAfresh();
        PublishPackage();
        // Whatever is planted at the log path, the updater must still install, exit 0 and restart
        // the new program.
        plant(log);
        std::atomic<int> result{-1};
        std::thread updater([&] { result = Run(); });
        // An updater that waits for a reader is given one, so that the fault
        // fails the test instead of hanging it.
        const bool returned = WaitUntil([&] { return result != -1; });
        EXPECT_TRUE(returned) << "the updater waits for the log's reader";
        // A reader is opened only if the updater has not returned, so its open of a FIFO with no
        // reader can go on and the join below ends.
        const int rescuer = returned ? -1 : open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        updater.join();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Restarted(), "new execalways\n");
        if (reader >= 0) {
            char byte = 0;
            // read gives 0 when no writer is open and -1 when one is open but has written nothing;
            // a byte means the updater wrote to the FIFO.
            EXPECT_LE(read(reader, &byte, 1), 0) << "the FIFO was written to";
            close(reader);
            reader = -1;
        }
        if (rescuer >= 0)
            close(rescuer);
    }
    EXPECT_EQ(ReadFile(victim), "untouched\n");
}

TEST_F(UpdaterTest, LockFileMustBeARegularFile)
{
    TempFolder outside;
    const std::string victim = outside / "victim";
    // The planted link points at a path that does not exist, so following it would create the file
    // outside.
    const std::string lock = install_ / ".Novarel.lock";
    for (const auto& [what, plant] : NotRegularFiles(victim)) {
        SCOPED_TRACE(what);
        StartAfresh();
        // StartAfresh leaves the lock file, so the last case's planted lock is removed before the
        // next is planted.
        std::filesystem::remove_all(lock);
        PublishPackage();
        plant(lock);
        // Refused before any request, and the old program is started again.
        ExpectRefusal("cannot lock the program folder: its lock file is not a regular file");
        EXPECT_EQ(server_.Requests(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(victim));
}

TEST_F(UpdaterTest, RunKilledRightAfterEitherReplacementStillRefusesOlderVersions)
{
    const std::string newest = Program("newest");
    const struct {
        const char* what;
        std::string killedAfter;
        const std::string& program; // what lies there then
    } cases[] = {
        {"version record", install_ / "Vorn.version", kOldProgram},
        {"program", install_ / "Vorn", newest},
    };
    // The child kills itself right after the named file has been replaced. Killed after the
    // record, the old program stays under a 1.1.9 record; killed after the program, both are new.
    for (const auto& [what, killedAfter, program] : cases) {
        SCOPED_TRACE(what);
        StartAfresh();
        Publish(PackageManifest(newest, {.version = "1.1.9", .package = "Vorn-1.1.9"}));
        server_.Put("/stable/vorn/R/Vorn-1.1.9", newest);
        const pid_t killed = fork();
        if (killed == 0) {
            // This hook changes only the child's copy of settings_; the parent's next Run does not
            // see it.
            settings_.replaced = [&](const std::string& path) {
                if (path == killedAfter)
                    raise(SIGKILL);
            };
            Run();
            _exit(0);
        }
        ASSERT_GT(killed, 0);
        int status = 0;
        waitpid(killed, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not ended there";
        EXPECT_EQ(ReadFile(install_ / "Vorn"), program);
        EXPECT_EQ(ReadFile(install_ / "Vorn.version"), "1.1.9\n");

        // The maker's older manifest, validly signed, served again.
        PublishPackage();
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(ReadFile(install_ / "Vorn"), program);
        EXPECT_EQ(Log(), "refused: 1.1.8 is not newer than 1.1.9\n");
        Restarted();
    }
}

TEST_F(UpdaterTest, StalledNameLookupIsRefusedWhenItsTimeIsUp)
{
    const StalledNameServer nameServer;
    PublishPackage();
    // The manifest deadline must also cover the name lookup, which never answers.
    settings_.deadlines.manifest = 300ms;
    // From the last ':' on, such as ":port", so the URL names the stalled server's host with the
    // real server's port.
    const std::string port = server_.BaseUrl().substr(server_.BaseUrl().rfind(':'));
    const std::string url = std::string("http://") + StalledNameServer::kHost + port + kManifestPath;
    EXPECT_EQ(RunUpdater({"-path", url, "-run", "Vorn"}, settings_), 1);
    EXPECT_EQ(nameServer.Hanging(), 1) << "the updater waited for the lookup";
    EXPECT_EQ(Restarted(), "old execalways\n");
    EXPECT_EQ(ReadFile(install_ / "Vorn"), kOldProgram);
    EXPECT_EQ(Log(), "refused: manifest not received in time\n");
}

// Runs a program with our environment and VORN_DATA_DIR set; its exit status.
int RunProgram(const std::vector<std::string>& arguments, const std::string& dataFolder)
{
    // VORN_DATA_DIR comes first, and any inherited one is dropped so it is set only once.
    std::vector<std::string> environment{"VORN_DATA_DIR=" + dataFolder};
    for (char** variable = environ; *variable; ++variable) {
        // 14 is the length of "VORN_DATA_DIR=".
        if (std::string_view(*variable).substr(0, 14) != "VORN_DATA_DIR=")
            environment.emplace_back(*variable);
    }
    // The pointers point into the given strings, so argv and environment must outlive posix_spawn;
    // both live until this function returns.
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<std::string> argv = arguments;
    pid_t pid = -1;
    // -1 when the spawn fails, and also below when the program did not exit normally.
    if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, pointers(argv).data(), pointers(environment).data()) != 0)
        return -1;
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The built updater, copied beside the program, checks against its own key rather than maker_'s,
// so it refuses with one of two reasons, depending on whether it has a key built in.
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

// keygen writes the secret key with mode 0600, sign writes version.ini.sig, which IsSignedBy
// accepts with the public key, and a second keygen onto an existing secret fails without
// overwriting it.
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
