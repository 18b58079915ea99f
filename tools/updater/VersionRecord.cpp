#include "VersionRecord.h"

#include "MyString.h"
#include "TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr off_t kMaxRecordBytes = 256;

std::string RecordPath(const std::string& program) { return program + ".version"; }

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

} // namespace

InstalledVersion ReadInstalledVersion(const std::string& program, const std::string& shippedVersion)
{
    // Not following a link, and not waiting for a FIFO's writer.
    const int fd = open(RecordPath(program).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return {shippedVersion, ""};
    if (fd < 0 && errno == ELOOP)
        return {"", "version record is not a regular file"};
    if (fd < 0)
        return {"", std::string("cannot read the version record: ") + std::strerror(errno)};
    struct stat info {};
    std::string text(kMaxRecordBytes, '\0');
    InstalledVersion installed;
    if (fstat(fd, &info) != 0)
        installed.refusal = std::string("cannot read the version record: ") + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        installed.refusal = "version record is not a regular file";
    else if (info.st_size > kMaxRecordBytes)
        installed.refusal = "version record is too large";
    else if (const ssize_t bytes = read(fd, text.data(), text.size()); bytes < 0)
        installed.refusal = std::string("cannot read the version record: ") + std::strerror(errno);
    else {
        text.resize(static_cast<size_t>(bytes));
        MYSTRING_QV::CMyString version{text};
        version.Trim();
        installed.version = version.empty() ? shippedVersion : std::string(std::move(version));
    }
    close(fd);
    return installed;
}

void RecordVersion(const std::string& program, const std::string& version)
{
    TemporaryFile record(FolderOf(program));
    if (record.IsOpen() && record.Write(version + "\n"))
        record.InstallAs(RecordPath(program), 0644);
}
