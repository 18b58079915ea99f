#include "Updater.h"

#include "ChildProcess.h"
#include "FolderLock.h"
#include "PackageInstall.h"
#include "TemporaryFile.h"
#include "UpdateLog.h"
#include "UpdateManifest.h"
#include "UpdatePackage.h"
#include "UpdateRequest.h"
#include "VersionRecord.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

struct Invocation {
    std::string manifestUrl;
    std::string programName;
};

std::optional<Invocation> ParseArguments(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 4 || arguments[0] != "-path" || arguments[2] != "-run" ||
        arguments[3] != kUpdateProgramName)
        return std::nullopt;
    return Invocation{arguments[1], arguments[3]};
}

// The package lies beside the manifest on the server.
std::string PackageUrl(const std::string& manifestUrl, const std::string& fileName)
{
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    char* resolved = nullptr;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, manifestUrl.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, fileName.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK)
        return "";
    const std::string text = resolved;
    curl_free(resolved);
    return text;
}

// Empty when `version` may replace the installed program, else why not.
std::string RefusalToInstall(const std::string& program, const UpdaterSettings& settings, const std::string& version)
{
    const InstalledVersion installed = ReadInstalledVersion(program, settings.shippedVersion);
    if (!installed.refusal.empty())
        return installed.refusal;
    if (!IsNewerVersion(installed.version, version))
        return version + " is not newer than " + installed.version;
    return "";
}

Clock::time_point PackageDeadline(const UpdateDeadlines& deadlines, std::uint64_t size)
{
    return Clock::now() + deadlines.packageBase +
           std::chrono::milliseconds(size * 1000 / std::max<std::uint64_t>(deadlines.packageBytesPerSecond, 1));
}

// Installs what the manifest at the invocation's URL names, with the program
// folder locked and before `end`: "installed <version>", or "refused:
// <reason>".
std::string Update(const Invocation& call, const UpdaterSettings& settings, const std::string& program,
                   Clock::time_point end)
{
    RemoveLeftTemporaryFiles(settings.installFolder);
    if (settings.publicKey.empty())
        return "refused: no update key built in";
    UpdateRequest request;
    if (!settings.trustedCaFile.empty())
        request.TrustOnly(settings.trustedCaFile);
    request.SetDeadline(std::min(Clock::now() + settings.deadlines.manifest, end));
    const FetchedManifest manifest = FetchSignedManifest(request, call.manifestUrl, settings.publicKey);
    if (manifest.status == FetchedManifest::Status::TimedOut)
        return "refused: manifest not received in time";
    if (manifest.status == FetchedManifest::Status::Unavailable)
        return "refused: manifest unavailable";
    if (manifest.status == FetchedManifest::Status::Unsigned)
        return "refused: manifest not signed by the maker";
    const PackageReading reading = ReadUpdatePackage(manifest.text);
    if (!reading.package)
        return "refused: " + reading.refusal;
    const UpdatePackage& package = *reading.package;
    if (const std::string refusal = RefusalToInstall(program, settings, package.version); !refusal.empty())
        return "refused: " + refusal;
    request.SetDeadline(std::min(PackageDeadline(settings.deadlines, package.size), end));
    // The record says the new version before the program is replaced: a run
    // that ends in between leaves an old program that refuses older
    // versions, never a new one that would take them.
    const auto recordNewVersion = [&]() -> std::string {
        if (std::string refusal = RefusalToInstall(program, settings, package.version); !refusal.empty())
            return refusal;
        if (!RecordVersion(program, package.version))
            return std::string("cannot record the new version: ") + std::strerror(errno);
        settings.replaced(VersionRecordPath(program));
        return "";
    };
    const std::string failure = InstallPackage(request, PackageUrl(call.manifestUrl, package.fileName), package,
                                               program, recordNewVersion);
    if (!failure.empty())
        return "refused: " + failure;
    settings.replaced(program);
    return "installed " + package.version;
}

} // namespace

int RunUpdater(const std::vector<std::string>& arguments, const UpdaterSettings& settings)
{
    const Clock::time_point end = Clock::now() + settings.deadlines.total;
    const std::optional<Invocation> call = ParseArguments(arguments);
    if (!call) {
        AppendToLog(settings.logFolder, "refused: usage: Novarel -path <manifest URL> -run " +
                                            std::string(kUpdateProgramName));
        return 2;
    }
    const std::string program = settings.installFolder + "/" + call->programName;
    std::string outcome;
    {
        const FolderLock lock(settings.installFolder, end);
        try {
            outcome = lock.Failure().empty() ? Update(*call, settings, program, end) : "refused: " + lock.Failure();
        } catch (const std::exception& error) {
            outcome = std::string("refused: ") + error.what();
        }
        AppendToLog(settings.logFolder, outcome);
    }
    platform::StartDetached(program, {program, "execalways"});
    return outcome.starts_with("installed ") ? 0 : 1;
}
