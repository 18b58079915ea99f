/*
 * Creates the updater's own files, named ".Novarel-" followed by 16 random hex characters. Each
 * one is written in full, given its mode, synced and renamed over a target, or unlinked by the
 * destructor unless it was installed. Calls run in this order: construct, Write, Complete,
 * InstallAs. ReplaceFile chains these steps for one text, and RemoveLeftTemporaryFiles deletes
 * every name with the prefix that a killed updater left behind.
 */
#include "TemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

namespace {

constexpr char kPrefix[] = ".Novarel-";
constexpr int kNameAttempts = 8;

std::string UniqueName()
{
    std::array<unsigned char, 8> random{};
    randombytes_buf(random.data(), random.size());
    // Two hex characters per byte plus the NUL: 17 characters of buffer, 16 of name.
    std::array<char, 2 * random.size() + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    return kPrefix + std::string(hex.data());
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& folder) : folder_(folder)
{
    // randombytes_buf needs libsodium started. EAGAIN gives callers who read errno after IsOpen a
    // reason.
    if (sodium_init() < 0) {
        errno = EAGAIN;
        return;
    }
    // Only a name that already exists (EEXIST) leads to another random name, at most 8 times in
    // all; any other error ends the loop with fd_ at -1.
    for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
        path_ = folder + "/" + UniqueName();
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            return;
    }
}

TemporaryFile::~TemporaryFile()
{
    if (fd_ >= 0)
        close(fd_);
    if (!path_.empty() && !installed_)
        unlink(path_.c_str());
}

bool TemporaryFile::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        // EINTR retries the same bytes, and a short write goes on with the rest; a return of 0 or
        // any other error is a failure.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool TemporaryFile::Complete(mode_t mode)
{
    // The mode is set and the data synced before closing, so InstallAs never renames a file whose
    // contents are not yet on disk.
    if (fchmod(fd_, mode) != 0 || fsync(fd_) != 0)
        return false;
    close(fd_);
    fd_ = -1;
    return true;
}

bool TemporaryFile::InstallAs(const std::string& target)
{
    if (rename(path_.c_str(), target.c_str()) != 0)
        return false;
    // Set right after the rename, because the path now names the target, which the destructor must
    // not unlink.
    installed_ = true;
    // The rename lasts only once the folder is on disk too.
    const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        // A failed folder sync is not reported; the rename has already taken place.
        fsync(folder);
        close(folder);
    }
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view text, mode_t mode)
{
    TemporaryFile file(path.substr(0, path.rfind('/')));
    // Stops at the first failing step; the destructor then removes the temporary file and the old
    // file stays.
    return file.IsOpen() && file.Write(text) && file.Complete(mode) && file.InstallAs(path);
}

void RemoveLeftTemporaryFiles(const std::string& folder)
{
    struct CloseFolder {
        void operator()(DIR* entries) const { closedir(entries); }
    };
    const std::unique_ptr<DIR, CloseFolder> entries(opendir(folder.c_str()));
    if (!entries)
        return;
    while (const dirent* entry = readdir(entries.get())) {
        // Matches by name prefix alone; unlinkat without AT_REMOVEDIR removes no directory.
        if (std::string_view(entry->d_name).starts_with(kPrefix))
            unlinkat(dirfd(entries.get()), entry->d_name, 0);
    }
}
