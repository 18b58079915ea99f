#include "PackageInstall.h"

#include "UpdatePackage.h"
#include "UpdateRequest.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The temporary file beside the target: removed unless it was installed.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target)
        : path_(FolderOf(target) + "/." + target.substr(target.rfind('/') + 1) + ".XXXXXX")
    {
        fd_ = mkostemp(path_.data(), O_CLOEXEC);
        created_ = fd_ >= 0;
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            close(fd_);
        if (created_ && !installed_)
            unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return created_; }
    int Fd() const { return fd_; }

    // Makes the file executable, flushes it and renames it over `target`.
    std::string InstallAs(const std::string& target)
    {
        if (fchmod(fd_, 0755) != 0 || fsync(fd_) != 0)
            return std::string("cannot write the package: ") + std::strerror(errno);
        close(fd_);
        fd_ = -1;
        if (rename(path_.c_str(), target.c_str()) != 0)
            return std::string("cannot replace the program: ") + std::strerror(errno);
        installed_ = true;
        // The rename lasts only once the folder is on disk too.
        const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
        return "";
    }

private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false;
    bool installed_ = false;
};

} // namespace

std::string InstallPackage(UpdateRequest& request, const std::string& url, const UpdatePackage& package,
                           const std::string& target)
{
    TemporaryFile file(target);
    if (!file.IsOpen())
        return std::string("cannot write beside the program: ") + std::strerror(errno);
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    const UpdateRequest::Result result =
        request.Get(url, package.size, [&](std::string_view piece) {
            crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
            return WriteAll(file.Fd(), piece);
        });
    if (result == UpdateRequest::Result::TooLarge)
        return "package is larger than the manifest says";
    if (result == UpdateRequest::Result::SinkFailed)
        return "cannot write the package";
    if (result != UpdateRequest::Result::Ok)
        return "package download failed";
    struct stat written {};
    if (fstat(file.Fd(), &written) != 0 || static_cast<std::uint64_t>(written.st_size) != package.size)
        return "package is smaller than the manifest says";
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash, digest.data());
    if (digest != package.sha256)
        return "package SHA-256 differs from the manifest";
    return file.InstallAs(target);
}
