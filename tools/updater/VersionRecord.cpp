#include "VersionRecord.h"

#include "MyString.h"
#include "RegularFile.h"
#include "TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr off_t kMaxRecordBytes = 256;

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

InstalledVersion Unreadable(int error)
{
    return {"", std::string("cannot read the version record: ") + std::strerror(error)};
}

} // namespace

std::string VersionRecordPath(const std::string& program) { return program + ".version"; }

InstalledVersion ReadInstalledVersion(const std::string& program, const std::string& shippedVersion)
{
    const RegularFile record(VersionRecordPath(program), O_RDONLY);
    if (!record.IsOpen() && record.Error() == ENOENT)
        return {shippedVersion, ""};
    if (record.IsOtherKind())
        return {"", "version record is not a regular file"};
    if (!record.IsOpen())
        return Unreadable(record.Error());
    struct stat info {};
    if (fstat(record.Fd(), &info) != 0)
        return Unreadable(errno);
    if (info.st_size > kMaxRecordBytes)
        return {"", "version record is too large"};
    std::string text(kMaxRecordBytes, '\0');
    const ssize_t bytes = read(record.Fd(), text.data(), text.size());
    if (bytes < 0)
        return Unreadable(errno);
    text.resize(static_cast<size_t>(bytes));
    MYSTRING_QV::CMyString version{text};
    version.Trim();
    return {version.empty() ? shippedVersion : std::string(std::move(version)), ""};
}

bool RecordVersion(const std::string& program, const std::string& version)
{
    TemporaryFile record(FolderOf(program));
    return record.IsOpen() && record.Write(version + "\n") && record.Complete(0644) &&
           record.InstallAs(VersionRecordPath(program));
}
