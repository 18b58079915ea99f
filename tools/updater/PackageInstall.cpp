#include "PackageInstall.h"

#include "TemporaryFile.h"
#include "UpdatePackage.h"
#include "UpdateRequest.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::string InstallPackage(UpdateRequest& request, const std::string& url, const UpdatePackage& package,
                           const std::string& target, const std::function<std::string()>& beforeReplace)
{
    TemporaryFile file(target.substr(0, target.rfind('/')));
    if (!file.IsOpen())
        return std::string("cannot write beside the program: ") + std::strerror(errno);
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    const UpdateRequest::Result result = request.Get(url, package.size, [&](std::string_view piece) {
        crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        return file.Write(piece);
    });
    if (result == UpdateRequest::Result::TooLarge)
        return "package is larger than the manifest says";
    if (result == UpdateRequest::Result::SinkFailed)
        return "cannot write the package";
    if (result == UpdateRequest::Result::TimedOut)
        return "package not received in time";
    if (result != UpdateRequest::Result::Ok)
        return "package download failed";
    struct stat written {};
    if (fstat(file.Fd(), &written) != 0 || static_cast<std::uint64_t>(written.st_size) != package.size)
        return "package is smaller than the manifest says";
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash, digest.data());
    if (digest != package.sha256)
        return "package SHA-256 differs from the manifest";
    if (!file.Complete(0755))
        return std::string("cannot write the package: ") + std::strerror(errno);
    if (std::string objection = beforeReplace(); !objection.empty())
        return objection;
    if (!file.InstallAs(target))
        return std::string("cannot replace the program: ") + std::strerror(errno);
    return "";
}
