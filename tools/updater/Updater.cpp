/*
 * Runs one update pass: it checks the arguments, takes the install folder's lock, and Update then
 * fetches the signed manifest, reads the package it names and compares its version with the
 * installed record. InstallPackage does the download and the replacement, calling back to record
 * the new version before the program file changes. Every path ends as one Outcome, which is logged
 * once and turned into a refusal record or that record's removal, before the program is started
 * again. All waits are on the steady clock: the total cap `end` is fixed first, and each fetch
 * gets the earlier of its own deadline and `end`.
 */
#include "Updater.h"

#include "ChildProcess.h"
#include "FolderLock.h"
#include "PackageInstall.h"
#include "RefusalRecord.h"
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
    // Only exactly four arguments in this order pass, and the program name must equal
    // kUpdateProgramName, so the path built from it can name only that one program.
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
    // The text is copied out before curl_free releases libcurl's buffer.
    const std::string text = resolved;
    curl_free(resolved);
    return text;
}

// Nothing when `version` may replace the installed program, else why not.
Objection RefusalToInstall(const std::string& program, const UpdaterSettings& settings, const std::string& version)
{
    // With no record the shipped version counts as installed; a record that cannot be trusted
    // refuses as InstallFailed.
    const InstalledVersion installed = ReadInstalledVersion(program, settings.shippedVersion);
    if (!installed.refusal.empty())
        return UpdateRefusal{RefusalKind::InstallFailed, installed.refusal};
    if (!IsNewerVersion(installed.version, version))
        return UpdateRefusal{RefusalKind::NotNewer, version + " is not newer than " + installed.version};
    return std::nullopt;
}

Clock::time_point PackageDeadline(const UpdateDeadlines& deadlines, std::uint64_t size)
{
    // The size allowance is size / rate in milliseconds, the rate floored at 1 so a zero rate
    // cannot divide by zero. With the defaults (30 s, 32768 B/s), 1234567 bytes gives 1234567000 /
    // 32768 = 37675 ms, so the deadline is 67.675 s from now.
    return Clock::now() + deadlines.packageBase +
           std::chrono::milliseconds(size * 1000 / std::max<std::uint64_t>(deadlines.packageBytesPerSecond, 1));
}

// How a run ended: installed, or refused with the manifest it names when
// it was read that far.
struct Outcome {
    std::optional<RefusedUpdate> refused;
    std::string installed; // the version, when installed

    static Outcome Refused(RefusalKind kind, std::string reason) { return Refused({kind, std::move(reason)}); }
    // The manifest defaults to empty, so refusals made before the manifest is read carry no
    // version or hash.
    static Outcome Refused(UpdateRefusal refusal, RefusedUpdate manifest = {})
    {
        manifest.refusal = std::move(refusal);
        return {std::move(manifest), ""};
    }
    std::string LogLine() const { return refused ? "refused: " + refused->refusal.reason : "installed " + installed; }
};

// Installs what the manifest at the invocation's URL names, with the program
// folder locked and before `end`.
Outcome Update(const Invocation& call, const UpdaterSettings& settings, const std::string& program,
               Clock::time_point end)
{
    // Runs only with the folder lock held, so no other run is using the files it removes.
    RemoveLeftTemporaryFiles(settings.installFolder);
    // An empty key refuses before anything is fetched.
    if (settings.publicKey.empty())
        return Outcome::Refused(RefusalKind::NoKey, "no update key built in");
    UpdateRequest request;
    if (!settings.trustedCaFile.empty())
        request.TrustOnly(settings.trustedCaFile);
    request.SetDeadline(std::min(Clock::now() + settings.deadlines.manifest, end));
    const FetchedManifest manifest = FetchSignedManifest(request, call.manifestUrl, settings.publicKey);
    if (manifest.status == FetchedManifest::Status::TimedOut)
        return Outcome::Refused(RefusalKind::ManifestUnavailable, "manifest not received in time");
    if (manifest.status == FetchedManifest::Status::Unavailable)
        return Outcome::Refused(RefusalKind::ManifestUnavailable, "manifest unavailable");
    if (manifest.status == FetchedManifest::Status::Unsigned)
        return Outcome::Refused(RefusalKind::ManifestUnsigned, "manifest not signed by the maker");
    // From here on a refusal names the manifest's version and package hash.
    RefusedUpdate named;
    // Filled before the package is validated, so even a manifest that ReadUpdatePackage rejects is
    // named in the refusal record; unreadable fields leave both empty.
    if (const std::optional<ManifestFields> fields = ManifestFields::Read(manifest.text)) {
        named.version = fields->Value("VERNUM");
        named.sha256 = fields->Value("SHA256");
    }
    const PackageReading reading = ReadUpdatePackage(manifest.text);
    if (!reading.package)
        return Outcome::Refused({RefusalKind::ManifestInvalid, reading.refusal}, named);
    const UpdatePackage& package = *reading.package;
    // This first check comes before any download, so a version that is not newer costs no
    // transfer.
    if (Objection refusal = RefusalToInstall(program, settings, package.version))
        return Outcome::Refused(std::move(*refusal), named);
    request.SetDeadline(std::min(PackageDeadline(settings.deadlines, package.size), end));
    // The record says the new version before the program is replaced: a run
    // that ends in between leaves an old program that refuses older
    // versions, never a new one that would take them.
    const auto recordNewVersion = [&]() -> Objection {
        // The record is read again at this point, so the check stands on the record as it is just
        // before replacement, not as it was before the download.
        if (Objection refusal = RefusalToInstall(program, settings, package.version))
            return refusal;
        // errno is read straight after the failed call, as RecordVersion leaves it.
        if (!RecordVersion(program, package.version))
            return UpdateRefusal{RefusalKind::InstallFailed,
                                 std::string("cannot record the new version: ") + std::strerror(errno)};
        settings.replaced(VersionRecordPath(program));
        return std::nullopt;
    };
    // InstallPackage gets the package URL resolved beside the manifest, the expected size and
    // hash, and the callback; any objection it returns refuses with the manifest named.
    if (Objection failure = InstallPackage(request, PackageUrl(call.manifestUrl, package.fileName), package,
                                           program, recordNewVersion))
        return Outcome::Refused(std::move(*failure), named);
    // Only reached once InstallPackage succeeded, so the hook sees the program last, after the
    // record.
    settings.replaced(program);
    return {std::nullopt, package.version};
}

} // namespace

int RunUpdater(const std::vector<std::string>& arguments, const UpdaterSettings& settings)
{
    // Fixed before the lock is taken, so waiting for another updater counts against the total.
    const Clock::time_point end = Clock::now() + settings.deadlines.total;
    const std::optional<Invocation> call = ParseArguments(arguments);
    if (!call) {
        AppendToLog(settings.logFolder, "refused: usage: Novarel -path <manifest URL> -run " +
                                            std::string(kUpdateProgramName));
        return 2;
    }
    const std::string program = settings.installFolder + "/" + call->programName;
    Outcome outcome;
    {
        // The braces release the lock before the program is started.
        const FolderLock lock(settings.installFolder, end);
        if (!lock.Failure().empty()) {
            // The folder, and its record, belong to another run meanwhile.
            outcome = Outcome::Refused(RefusalKind::InstallFailed, lock.Failure());
        } else {
            // An exception becomes an InstallFailed refusal, so recording, logging and the restart
            // still happen.
            try {
                outcome = Update(*call, settings, program, end);
            } catch (const std::exception& error) {
                outcome = Outcome::Refused(RefusalKind::InstallFailed, error.what());
            }
            // What the program tells at its next start.
            if (outcome.refused)
                RecordRefusal(program, *outcome.refused);
            else
                ForgetRefusal(program);
        }
        AppendToLog(settings.logFolder, outcome.LogLine());
    }
    // Reached on every path except bad arguments, refused or timed out included.
    platform::StartDetached(program, {program, "execalways"});
    return outcome.refused ? 1 : 0;
}
