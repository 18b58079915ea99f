/*
 * Streams the download through a single callback into both a SHA-256 state and a temporary file
 * beside the target. It then checks the size and digest against the manifest, makes the file
 * executable and synced, asks the caller, and renames the file into place. Each failure becomes an
 * UpdateRefusal whose kind tells download, mismatch and local write problems apart. On every early
 * return, TemporaryFile's destructor removes the partial file.
 */
#include "PackageInstall.h"

#include "TemporaryFile.h"
#include "UpdatePackage.h"
#include "UpdateRequest.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

Objection Refuse(RefusalKind kind, std::string reason) { return UpdateRefusal{kind, std::move(reason)}; }

// `what` with the reason errno gives.
Objection CannotInstall(const char* what)
{
    // Reads errno at once, so it must be called straight after the call that failed.
    return Refuse(RefusalKind::InstallFailed, what + std::string(std::strerror(errno)));
}

} // namespace

Objection InstallPackage(UpdateRequest& request, const std::string& url, const UpdatePackage& package,
                         const std::string& target, const std::function<Objection()>& beforeReplace)
{
    // Staying in the target's folder lets InstallAs replace the target with a rename on the same
    // filesystem.
    TemporaryFile file(target.substr(0, target.rfind('/')));
    if (!file.IsOpen())
        return CannotInstall("cannot write beside the program: ");
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    const UpdateRequest::Result result = request.Get(url, package.size, [&](std::string_view piece) {
        // Each piece is hashed before it is written; the callback returns the write's success.
        crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        return file.Write(piece);
    });
    if (result == UpdateRequest::Result::TooLarge)
        return Refuse(RefusalKind::PackageMismatch, "package is larger than the manifest says");
    if (result == UpdateRequest::Result::SinkFailed)
        return Refuse(RefusalKind::InstallFailed, "cannot write the package");
    if (result == UpdateRequest::Result::TimedOut)
        return Refuse(RefusalKind::DownloadFailed, "package not received in time");
    if (result != UpdateRequest::Result::Ok)
        return Refuse(RefusalKind::DownloadFailed, "package download failed");
    struct stat written {};
    // A body shorter than package.size is caught here, after the download, by the written file's
    // real size.
    if (fstat(file.Fd(), &written) != 0 || static_cast<std::uint64_t>(written.st_size) != package.size)
        return Refuse(RefusalKind::PackageMismatch, "package is smaller than the manifest says");
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash, digest.data());
    // std::array's operator== compares all 32 bytes.
    if (digest != package.sha256)
        return Refuse(RefusalKind::PackageMismatch, "package SHA-256 differs from the manifest");
    // The file is already complete, executable and on disk when beforeReplace runs.
    if (!file.Complete(0755))
        return CannotInstall("cannot write the package: ");
    if (Objection objection = beforeReplace())
        return objection;
    // After the rename, the destructor no longer unlinks the path, because installed_ is set.
    if (!file.InstallAs(target))
        return CannotInstall("cannot replace the program: ");
    return std::nullopt;
}
