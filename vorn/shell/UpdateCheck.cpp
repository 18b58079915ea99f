#include "UpdateCheck.h"

#include "CodePage.h"
#include "ChildProcess.h"
#include "Event.h"
#include "MessageBox.h"
#include "ProgramFolder.h"
#include "RefusedUpdate.h"
#include "UpdateManifest.h"
#include "UpdateRequest.h"
#include "Version.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kCheckLimit{2500};
constexpr char kRestartArgument[] = "execalways";
constexpr char kUpdaterName[] = "Novarel";

// The one object of a check, shared by the caller and the check's thread,
// which holds it for as long as it runs. The caller goes on once its time
// is up without waiting for that thread, which the cancelled request lets
// end on its own soon after (a hanging name lookup is left behind); it
// holds only copies, and once abandoned it can no longer start the updater.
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

    void CheckOnThread() noexcept
    {
        try {
            Check();
        } catch (...) {
        }
        finished_.Set();
    }

    // The check's result at `deadline` at the latest: 0 only when the
    // updater was started.
    int AwaitResult(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (finished_.Wait(static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0))) ==
            WAIT_TIMEOUT)
            request_.Cancel();
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        return updaterStarted_ ? 0 : 1;
    }

private:
    void Check()
    {
        if (argument_ == kRestartArgument)
            return;
        const std::string url = ManifestUrl(settings_.baseUrl);
        const FetchedManifest manifest = FetchSignedManifest(request_, url, settings_.publicKey);
        if (manifest.status != FetchedManifest::Status::Signed)
            return;
        const std::optional<std::string> newest = ManifestVersion(manifest.text);
        if (!newest || !IsNewerVersion(programVersion_, *newest) || RefusedBefore(manifest.text))
            return;
        const std::string updater = settings_.updaterFolder + "/" + kUpdaterName;
        const std::lock_guard lock(mutex_);
        if (!abandoned_)
            updaterStarted_ =
                platform::StartDetached(updater, {updater, "-path", url, "-run", kUpdateProgramName}) == 0;
    }

    // The updater refused this very manifest and would again, or its
    // package keeps arriving wrong: it is not downloaded at every start.
    bool RefusedBefore(const std::string& manifest) const
    {
        const std::optional<RefusedUpdate> refused =
            ReadRefusedUpdate(settings_.updaterFolder + "/" + kUpdateProgramName);
        const std::optional<ManifestFields> fields = ManifestFields::Read(manifest);
        return refused && fields && refused->HoldsBack(*fields, std::chrono::system_clock::now());
    }

    const std::string argument_;
    const std::string programVersion_;
    const UpdateSettings settings_;
    UpdateRequest request_;
    platform::Event finished_{platform::Event::Mode::ManualReset};
    std::mutex mutex_;
    bool abandoned_ = false;      // the caller has its result
    bool updaterStarted_ = false;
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
    // The time runs from the call, setting up the check included.
    const auto deadline = std::chrono::steady_clock::now() + kCheckLimit;
    const auto checker = std::make_shared<UpdateChecker>(argument, programVersion, settings);
    std::thread([checker] { checker->CheckOnThread(); }).detach();
    return checker->AwaitResult(deadline);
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
