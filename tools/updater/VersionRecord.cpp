/*
 * Keeps the installed version in a small file beside the program. Reading falls back to the
 * shipped version when the file is missing or holds only blanks. It refuses, with no version, when
 * the path is another kind of file, is over kMaxRecordBytes, or cannot be read. Writing goes
 * through ReplaceFile, with a trailing newline.
 */
#include "VersionRecord.h"

#include "MyString.h"
#include "RegularFile.h"
#include "TemporaryFile.h"

#include <cstring>

namespace {

constexpr std::size_t kMaxRecordBytes = 256;

} // namespace

std::string VersionRecordPath(const std::string& program) { return program + ".version"; }

InstalledVersion ReadInstalledVersion(const std::string& program, const std::string& shippedVersion)
{
    const SmallFile record = ReadSmallFile(VersionRecordPath(program), kMaxRecordBytes);
    switch (record.status) {
    case SmallFile::Status::Missing:
        return {shippedVersion, ""};
    case SmallFile::Status::OtherKind:
        return {"", "version record is not a regular file"};
    case SmallFile::Status::TooLarge:
        return {"", "version record is too large"};
    case SmallFile::Status::Unreadable:
        return {"", std::string("cannot read the version record: ") + std::strerror(record.error)};
    case SmallFile::Status::Read:
        break;
    }
    MYSTRING_QV::CMyString version{record.text};
    version.Trim();
    // Trimming drops that newline: "1.1.8\n" reads as "1.1.8".
    return {version.empty() ? shippedVersion : std::string(std::move(version)), ""};
}

bool RecordVersion(const std::string& program, const std::string& version)
{
    return ReplaceFile(VersionRecordPath(program), version + "\n", 0644);
}
