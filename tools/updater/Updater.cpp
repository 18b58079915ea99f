#include "Updater.h"

#include "ChildProcess.h"
#include "MyString.h"
#include "PackageInstall.h"
#include "UpdateManifest.h"
#include "UpdatePackage.h"
#include "UpdateRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>

namespace {

constexpr std::size_t kMaxVersionRecordBytes = 256;

struct Invocation {
    std::string manifestUrl;
    std::string programName;
};

std::optional<Invocation> ParseArguments(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 4 || arguments[0] != "-path" || arguments[2] != "-run" ||
        !IsPlainFileName(arguments[3]))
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

// The installed version is recorded beside the program, so that no
// manifest, however well signed, can take it back to an older one.
std::string VersionRecordPath(const std::string& program) { return program + ".version"; }

std::string InstalledVersion(const std::string& program, const std::string& shippedVersion)
{
    std::ifstream record(VersionRecordPath(program), std::ios::binary);
    std::string text(kMaxVersionRecordBytes, '\0');
    record.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(record.gcount()));
    MYSTRING_QV::CMyString version{text};
    version.Trim();
    return version.empty() ? shippedVersion : std::string(std::move(version));
}

void RecordVersion(const std::string& program, const std::string& version)
{
    const std::string record = VersionRecordPath(program);
    const std::string written = record + ".new";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out << version << '\n';
        if (!out.flush())
            return;
    }
    std::rename(written.c_str(), record.c_str());
}

void AppendToLog(const std::string& folder, const std::string& line)
{
    const int fd = open((folder + "/Novarel.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
    close(fd);
}

// Installs what the manifest at the invocation's URL names: "installed
// <version>", or "refused: <reason>".
std::string Update(const Invocation& call, const UpdaterSettings& settings, const std::string& program)
{
    if (settings.publicKey.empty())
        return "refused: no update key built in";
    UpdateRequest request;
    if (!settings.trustedCaFile.empty())
        request.TrustOnly(settings.trustedCaFile);
    const FetchedManifest manifest = FetchSignedManifest(request, call.manifestUrl, settings.publicKey);
    if (manifest.status == FetchedManifest::Status::Unavailable)
        return "refused: manifest unavailable";
    if (manifest.status == FetchedManifest::Status::Unsigned)
        return "refused: manifest not signed by the maker";
    const PackageReading reading = ReadUpdatePackage(manifest.text);
    if (!reading.package)
        return "refused: " + reading.refusal;
    const UpdatePackage& package = *reading.package;
    const std::string installed = InstalledVersion(program, settings.shippedVersion);
    if (!IsNewerVersion(installed, package.version))
        return "refused: " + package.version + " is not newer than " + installed;
    const std::string failure =
        InstallPackage(request, PackageUrl(call.manifestUrl, package.fileName), package, program);
    if (!failure.empty())
        return "refused: " + failure;
    RecordVersion(program, package.version);
    return "installed " + package.version;
}

} // namespace

int RunUpdater(const std::vector<std::string>& arguments, const UpdaterSettings& settings)
{
    const std::optional<Invocation> call = ParseArguments(arguments);
    if (!call) {
        AppendToLog(settings.logFolder, "refused: usage: Novarel -path <manifest URL> -run <program name>");
        return 2;
    }
    const std::string program = settings.installFolder + "/" + call->programName;
    std::string outcome;
    try {
        outcome = Update(*call, settings, program);
    } catch (const std::exception& error) {
        outcome = std::string("refused: ") + error.what();
    }
    AppendToLog(settings.logFolder, outcome);
    platform::StartDetached(program, {program, "execalways"});
    return outcome.starts_with("installed ") ? 0 : 1;
}
