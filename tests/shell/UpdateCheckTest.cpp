#include "ChildProcess.h"
#include "Log.h"
#include "MessageBox.h"
#include "RefusedUpdateNotice.h"
#include "StalledNameServer.h"
#include "TempFolder.h"
#include "UpdateCheck.h"
#include "UpdateFixtures.h"
#include "Updater.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr char kManifestPath[] = "/stable/vorn/R/version.ini";
// Stands in for the updater: writes the arguments it was given, one a line.
constexpr char kRecordingUpdater[] = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$0.args.new\" && "
                                     "mv \"$0.args.new\" \"$0.args\"\n";

class UpdateCheckTest : public testing::Test {
protected:
    UpdateCheckTest()
    {
        WriteFile(updaterFolder_ / "Novarel", kRecordingUpdater, 0755);
        settings_ = {server_.BaseUrl(), maker_.publicKey, updaterFolder_.Path(), ""};
    }

    void Publish(const std::string& manifest) { server_.PutSigned(kManifestPath, manifest, maker_.secretKey); }
    int Check(const wchar_t* argument = L"") { return CheckForUpdate(argument, "1.1.7", settings_); }

    const SigningKeys maker_ = MakeSigningKeys();
    UpdateServer server_;
    TempFolder updaterFolder_;
    UpdateSettings settings_;
};

TEST_F(UpdateCheckTest, SignedNewerVersionStartsTheUpdater)
{
    const std::string updater = updaterFolder_ / "Novarel";
    // Versions compare part by part as numbers: 1.1.10 comes after 1.1.7.
    for (const char* version : {"1.1.8", "1.1.10"}) {
        Publish(std::string("[vorn]\nVERNUM = ") + version + "\n");
        ASSERT_EQ(Check(), 0) << version;
        EXPECT_EQ(ReadWhenPresent(updater + ".args"),
                  updater + "\n-path\n" + server_.BaseUrl() + kManifestPath + "\n-run\nVorn\n");
        unlink((updater + ".args").c_str());
    }
}

TEST_F(UpdateCheckTest, NoNewerVersionGoesOn)
{
    for (const char* manifest : {"VERNUM=1.1.7\n", "VERNUM=1.1.07\n", "VERNUM=1.0.9\n", "PRODUCT=vorn\n",
                                 "XVERNUM=9.9.9\n", "VERNUM=\nPRODUCT=vorn\n", "VERNUM=9.9.9\nNOTE=\x1b\n",
                                 "VERNUM=999999999999999999999.1\n", "VERNUM=1.1.1234567890\n"}) {
        Publish(manifest);
        EXPECT_EQ(Check(), 1) << manifest;
    }
}

TEST_F(UpdateCheckTest, ManifestWithoutTheMakersSignatureIsIgnored)
{
    const std::string manifest = "VERNUM=1.1.8\n";
    server_.Put(kManifestPath, manifest);
    EXPECT_EQ(Check(), 1) << "no signature";
    server_.Put(std::string(kManifestPath) + ".sig", SignManifest(manifest, MakeSigningKeys().secretKey));
    EXPECT_EQ(Check(), 1) << "someone else's signature";
    server_.Put(std::string(kManifestPath) + ".sig", SignManifest("VERNUM=1.1.6\n", maker_.secretKey));
    EXPECT_EQ(Check(), 1) << "the maker's signature of another manifest";
    server_.Put(std::string(kManifestPath) + ".sig", "garbage");
    EXPECT_EQ(Check(), 1) << "no signature at all";
}

TEST_F(UpdateCheckTest, ErrorPageIsNotAManifestEvenWhenSigned)
{
    Publish("VERNUM=1.1.8\n");
    server_.Put(kManifestPath, "VERNUM=1.1.8\n", 404);
    EXPECT_EQ(Check(), 1);
}

TEST_F(UpdateCheckTest, OversizedManifestIsRefused)
{
    Publish("VERNUM=1.1.8\n" + std::string(70 * 1024, '#'));
    EXPECT_EQ(Check(), 1);
}

TEST_F(UpdateCheckTest, MissingUpdaterLetsTheProgramGoOn)
{
    Publish("VERNUM=1.1.8\n");
    unlink((updaterFolder_ / "Novarel").c_str());
    EXPECT_EQ(Check(), 1);
}

TEST_F(UpdateCheckTest, RestartAfterAnUpdateAsksNothing)
{
    Publish("VERNUM=1.1.8\n");
    EXPECT_EQ(Check(L"execalways"), 1);
    EXPECT_EQ(server_.Requests(), 0);
    // Only the exact argument counts; the caller decides what to pass.
    EXPECT_EQ(Check(L"execalways2"), 0);
}

TEST_F(UpdateCheckTest, SettingsThatAllowNoSafeCheckSendNothing)
{
    Publish("VERNUM=1.1.8\n");
    const std::string hostAndPort = server_.BaseUrl().substr(std::string("http://").size());
    for (const std::string& url : {std::string(), "ftp://" + hostAndPort, "http://user:secret@" + hostAndPort,
                                   "http://user@" + hostAndPort}) {
        settings_.baseUrl = url;
        EXPECT_EQ(Check(), 1) << url;
    }
    settings_.baseUrl = server_.BaseUrl();
    settings_.publicKey.clear();
    EXPECT_EQ(Check(), 1) << "no key built in";
    EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(UpdateCheckTest, StalledServerIsGivenTwoAndAHalfSeconds)
{
    server_.Stall(kManifestPath);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(), 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(2500));
    // Only a wait for the cancelled transfer takes longer.
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
}

TEST_F(UpdateCheckTest, StalledNameLookupIsGivenTwoAndAHalfSeconds)
{
    const StalledNameServer nameServer;
    Publish("VERNUM=1.1.8\n");
    const std::string port = server_.BaseUrl().substr(server_.BaseUrl().rfind(':'));
    settings_.baseUrl = std::string("http://") + StalledNameServer::kHost + port;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(nameServer.Hanging(), 1) << "the check waited for the lookup";
    EXPECT_EQ(server_.Requests(), 0);
}

// An https update server with a certificate made for the test; its test
// authority is what the check is told to trust.
class HttpsUpdateServer {
public:
    HttpsUpdateServer(const char* certificate, const std::string& manifest, const std::string& secretKey)
    {
        const std::string www = work_ / "www";
        for (const std::string& folder : {www, www + "/stable", www + "/stable/vorn", www + "/stable/vorn/R"})
            mkdir(folder.c_str(), 0700);
        WriteFile(www + kManifestPath, manifest);
        WriteFile(www + kManifestPath + ".sig", SignManifest(manifest, secretKey));
        if (server_.Spawn("/usr/bin/python3", {"python3", VORN_TLS_SERVER, work_.Path(), certificate}, {}) != 0)
            throw std::runtime_error("python3 cannot start");
        const std::optional<std::string> port = ReadWhenPresent(work_ / "port", std::chrono::seconds(30));
        if (!port)
            throw std::runtime_error("the https server did not start");
        baseUrl_ = "https://127.0.0.1:" + *port;
    }

    const std::string& BaseUrl() const { return baseUrl_; }
    std::string TestAuthority() const { return work_ / "ca.pem"; }
    // Serves `bytes` at `path` from now on, whole from the first request.
    void Serve(const std::string& path, const std::string& bytes) const
    {
        WriteFile(work_ / "www.new", bytes);
        std::filesystem::rename(work_ / "www.new", work_ / "www" + path);
    }

private:
    TempFolder work_;
    platform::ChildProcess server_;
    std::string baseUrl_;
};

TEST_F(UpdateCheckTest, HttpsServerMustProveItsName)
{
    const struct {
        const char* certificate;
        int result;
    } cases[] = {{"trusted", 0}, {"self-signed", 1}, {"wrong-name", 1}};
    for (const auto& [certificate, result] : cases) {
        HttpsUpdateServer https(certificate, "VERNUM=1.1.8\n", maker_.secretKey);
        settings_.baseUrl = https.BaseUrl();
        settings_.trustedCaFile = https.TestAuthority();
        EXPECT_EQ(Check(), result) << certificate;
    }
}

// A signed manifest the updater refuses for what it says (another
// product): the program is told once at the start after, and the manifest
// is not tried again until the maker publishes another.
TEST_F(UpdateCheckTest, AManifestRefusedForWhatItSaysIsToldOnceAndNotTriedAgainUntilItChanges)
{
    const std::string package = "#!/bin/sh\n# Vorn 1.1.8\n";
    const std::string packagePath = "/stable/vorn/R/Vorn-1.1.8";
    const std::string folder = updaterFolder_.Path();
    WriteFile(updaterFolder_ / "Vorn", "#!/bin/sh\n", 0755);
    server_.Put(packagePath, package);
    Publish(PackageManifest(package, {.product = "other"}));
    const UpdaterSettings updater{maker_.publicKey, folder, folder, "1.1.7", ""};
    const auto runUpdater = [&] {
        return RunUpdater({"-path", server_.BaseUrl() + kManifestPath, "-run", "Vorn"}, updater);
    };
    MessageBoxRecorder boxes;

    // First start: the updater takes over, refuses and starts the program again.
    ASSERT_EQ(Check(), 0);
    ASSERT_EQ(runUpdater(), 1);
    const std::optional<RefusedUpdate> refused = ReadRefusedUpdate(updaterFolder_ / "Vorn");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->refusal.kind, RefusalKind::ManifestInvalid);
    // The start after it tells why, once.
    EXPECT_EQ(Check(L"execalways"), 1);
    TellRefusedUpdateOnce(updaterFolder_ / "Vorn");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
    EXPECT_EQ(boxes.Calls()[0].text, RefusedUpdateText(*refused));
    // Later starts neither try it again nor tell it again.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(Check(), 1);
        TellRefusedUpdateOnce(updaterFolder_ / "Vorn");
    }
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(server_.Requests(packagePath), 0);

    // Another manifest is tried: another version, for this product.
    Publish(PackageManifest(package, {.version = "1.1.9"}));
    EXPECT_EQ(Check(), 0);
}

// Over https as installed: a package that arrives altered is refused, and
// the next start tries the same manifest again and installs what the
// server now serves right.
TEST_F(UpdateCheckTest, APackageThatArrivedWrongIsTriedAgainAtTheNextStart)
{
    const std::string package = "#!/bin/sh\n# Vorn 1.1.8\n";
    const std::string packagePath = "/stable/vorn/R/Vorn-1.1.8";
    const std::string folder = updaterFolder_.Path();
    WriteFile(updaterFolder_ / "Vorn", "#!/bin/sh\n", 0755);
    HttpsUpdateServer https("trusted", PackageManifest(package), maker_.secretKey);
    settings_.baseUrl = https.BaseUrl();
    settings_.trustedCaFile = https.TestAuthority();
    const UpdaterSettings updater{maker_.publicKey, folder, folder, "1.1.7", https.TestAuthority()};
    const auto runUpdater = [&] {
        return RunUpdater({"-path", https.BaseUrl() + kManifestPath, "-run", "Vorn"}, updater);
    };
    MessageBoxRecorder boxes;

    // Altered on its way: the same size, other bytes.
    std::string altered = package;
    altered[altered.size() - 2] = '9';
    https.Serve(packagePath, altered);
    ASSERT_EQ(Check(), 0);
    ASSERT_EQ(runUpdater(), 1);
    const std::optional<RefusedUpdate> refused = ReadRefusedUpdate(updaterFolder_ / "Vorn");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->refusal.kind, RefusalKind::PackageMismatch);
    EXPECT_EQ(Check(L"execalways"), 1);
    TellRefusedUpdateOnce(updaterFolder_ / "Vorn");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, RefusedUpdateText(*refused));

    https.Serve(packagePath, package);
    ASSERT_EQ(Check(), 0) << "the same manifest is tried again";
    EXPECT_EQ(runUpdater(), 0);
    EXPECT_EQ(ReadFile(updaterFolder_ / "Vorn"), package);
    EXPECT_FALSE(ReadRefusedUpdate(updaterFolder_ / "Vorn"));
}

// A package that keeps arriving wrong is tried at every start three times,
// told once, and then once a day.
TEST_F(UpdateCheckTest, APackageThatArrivedWrongThreeTimesInARowIsTriedOnceADay)
{
    const std::string package = "#!/bin/sh\n# Vorn 1.1.8\n";
    const std::string packagePath = "/stable/vorn/R/Vorn-1.1.8";
    const std::string folder = updaterFolder_.Path();
    const std::string program = updaterFolder_ / "Vorn";
    WriteFile(program, "#!/bin/sh\n", 0755);
    Publish(PackageManifest(package));
    const UpdaterSettings updater{maker_.publicKey, folder, folder, "1.1.7", ""};
    const auto runUpdater = [&] {
        return RunUpdater({"-path", server_.BaseUrl() + kManifestPath, "-run", "Vorn"}, updater);
    };
    MessageBoxRecorder boxes;
    // Cut short, altered, and not served at all: each is what arrived.
    const std::string arrivals[] = {package.substr(0, 10), std::string(package.size(), '#'), ""};
    for (const std::string& arrived : arrivals) {
        if (arrived.empty())
            server_.Put(packagePath, "", 404);
        else
            server_.Put(packagePath, arrived);
        ASSERT_EQ(Check(), 0) << arrived;
        ASSERT_EQ(runUpdater(), 1) << arrived;
        EXPECT_EQ(Check(L"execalways"), 1);
        TellRefusedUpdateOnce(program);
    }
    EXPECT_EQ(boxes.Calls().size(), 1u) << "told once for the manifest";
    EXPECT_EQ(server_.Requests(packagePath), 3);
    std::optional<RefusedUpdate> refused = ReadRefusedUpdate(program);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->wrongArrivals, 3);

    // The fourth start within the day leaves it.
    server_.Put(packagePath, package);
    EXPECT_EQ(Check(), 1);
    // A day after the last, it is tried again.
    refused->recordedAt -= std::chrono::duration_cast<std::chrono::seconds>(kWaitAfterWrongArrivals).count();
    WriteFile(program + ".refused", RecordText(*refused));
    ASSERT_EQ(Check(), 0);
    EXPECT_EQ(runUpdater(), 0);
    EXPECT_EQ(ReadFile(program), package);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

// A refusal the same manifest need not meet again (the package did not
// come) is told too, and the next start tries again.
TEST_F(UpdateCheckTest, APassingRefusalIsToldAndTriedAgain)
{
    const std::string folder = updaterFolder_.Path();
    WriteFile(updaterFolder_ / "Vorn", "#!/bin/sh\n", 0755);
    Publish(PackageManifest("#!/bin/sh\n"));
    const UpdaterSettings updater{maker_.publicKey, folder, folder, "1.1.7", ""};
    ASSERT_EQ(RunUpdater({"-path", server_.BaseUrl() + kManifestPath, "-run", "Vorn"}, updater), 1);
    MessageBoxRecorder boxes;
    InitLog();
    TellRefusedUpdateOnce(updaterFolder_ / "Vorn");
    const std::string logPath = GetLogPath();
    CloseLog();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"升级 1.1.8 版未完成，程序仍为原来的版本。\n"
                                     L"原因：未能下载安装包（网络或服务器不可用）。\n"
                                     L"下次启动时将再次检查升级。");
    // The updater's own words are for the log file.
    std::ifstream log(logPath);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("update refused: package download failed"), std::string::npos) << logged;
    EXPECT_EQ(Check(), 0);
}

TEST(UpdateStartupTest, CommandLineHoldingExecalwaysAnywhereSkipsTheCheck)
{
    const struct {
        const char* commandLine;
        const wchar_t* argument;
    } cases[] = {{"/opt/vorn/Vorn execalways", L"execalways"},
                 {"/opt/vorn/Vorn --x=noexecalwaysplease", L"execalways"},
                 {"/opt/vorn/Vorn", L""},
                 {"/opt/vorn/Vorn ExecAlways", L""}};
    for (const auto& [commandLine, expected] : cases) {
        std::wstring argument;
        std::string version;
        EXPECT_FALSE(UpdateEndsStartup(commandLine, [&](const wchar_t* given, const char* programVersion) {
            argument = given;
            version = programVersion;
            return 1;
        }));
        EXPECT_EQ(argument, expected) << commandLine;
        EXPECT_EQ(version, "1.1.7");
    }
}

TEST(UpdateStartupTest, HandOverEndsStartupQuietly)
{
    MessageBoxRecorder boxes;
    EXPECT_TRUE(UpdateEndsStartup("Vorn", [](const wchar_t*, const char*) { return 0; }));
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST(UpdateStartupTest, FailedCheckTellsTheUserToDownloadByHand)
{
    MessageBoxRecorder boxes;
    EXPECT_TRUE(UpdateEndsStartup("Vorn", [](const wchar_t*, const char*) -> int { throw std::bad_alloc(); }));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].owner, nullptr);
    EXPECT_EQ(boxes.Calls()[0].text, L"请手动下载最新版软件");
    EXPECT_EQ(boxes.Calls()[0].caption, L"升级程序错误");
    EXPECT_EQ(boxes.Calls()[0].type, MB_OK);
}

} // namespace
