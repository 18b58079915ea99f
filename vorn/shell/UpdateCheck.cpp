#include "UpdateCheck.h"

#include "CodePage.h"
#include "ChildProcess.h"
#include "Event.h"
#include "MessageBox.h"
#include "ProgramFolder.h"
#include "UpdateManifest.h"
#include "UpdateRequest.h"
#include "Version.h"

#include <cstdlib>
#include <thread>

namespace {

constexpr DWORD kCheckLimitMs = 2500;
constexpr char kRestartArgument[] = "execalways";
constexpr char kUpdaterName[] = "Novarel";
constexpr char kProgramName[] = "Vorn";

// The one object of a check: the check's thread writes the result, the
// caller's thread reads it after joining that thread.
class UpdateChecker {
public:
    UpdateChecker(const wchar_t* argument, const char* programVersion, const UpdateSettings& settings)
        : argument_(codepage::WideToAnsi(argument ? argument : L"")),
          programVersion_(programVersion ? programVersion : ""),
          settings_(settings)
    {
        if (!settings.trustedCaFile.empty())
            request_.TrustOnly(settings.trustedCaFile);
    }

    int Run()
    {
        std::thread thread(&UpdateChecker::CheckOnThread, this);
        if (finished_.Wait(kCheckLimitMs) == WAIT_TIMEOUT)
            request_.Cancel();
        thread.join();
        return result_;
    }

private:
    void CheckOnThread() noexcept
    {
        try {
            result_ = Check();
        } catch (...) {
            result_ = 1;
        }
        finished_.Set();
    }

    int Check()
    {
        if (argument_ == kRestartArgument)
            return 1;
        const std::string url = ManifestUrl(settings_.baseUrl);
        const FetchedManifest manifest = FetchSignedManifest(request_, url, settings_.publicKey);
        if (manifest.status != FetchedManifest::Status::Signed)
            return 1;
        const std::optional<std::string> newest = ManifestVersion(manifest.text);
        if (!newest || !IsNewerVersion(programVersion_, *newest))
            return 1;
        const std::string updater = settings_.updaterFolder + "/" + kUpdaterName;
        return platform::StartDetached(updater, {updater, "-path", url, "-run", kProgramName}) == 0 ? 0 : 1;
    }

    const std::string argument_;
    const std::string programVersion_;
    const UpdateSettings& settings_;
    UpdateRequest request_;
    platform::Event finished_{platform::Event::Mode::ManualReset};
    int result_ = 1;
};

} // namespace

UpdateSettings InstalledUpdateSettings()
{
    const char* url = std::getenv("VORN_UPDATE_URL");
    return {url ? url : "", std::string(BuiltInUpdateKey()), platform::ProgramFolder(), ""};
}

int CheckForUpdate(const wchar_t* argument, const char* programVersion)
{
    return CheckForUpdate(argument, programVersion, InstalledUpdateSettings());
}

int CheckForUpdate(const wchar_t* argument, const char* programVersion, const UpdateSettings& settings)
{
    if (settings.baseUrl.empty() || settings.publicKey.empty() || settings.updaterFolder.empty())
        return 1;
    UpdateChecker checker(argument, programVersion, settings);
    return checker.Run();
}

bool UpdateEndsStartup(const std::string& commandLine, const UpdateCheckFunction& check)
{
    try {
        const wchar_t* argument = commandLine.find(kRestartArgument) != std::string::npos ? L"execalways" : L"";
        return check(argument, kProgramVersion) == 0;
    } catch (...) {
        ShowMessageBox(nullptr, L"请手动下载最新版软件", L"升级程序错误", MB_OK);
        return true;
    }
}

bool UpdateEndsStartup(const std::string& commandLine)
{
    return UpdateEndsStartup(commandLine, [](const wchar_t* argument, const char* programVersion) {
        return CheckForUpdate(argument, programVersion);
    });
}
