/*
 * Reads an INI-style connection file into one ConnectionProfile per section and returns the
 * section named by the group id, falling back to "default". The file is opened once and its owner
 * and permission bits are checked through that same descriptor before any byte is read. Parsing
 * stops at the first line it cannot place and reports that line's number. Field maps each key to a
 * member pointer, so a new key needs a row there and, if it is mandatory, a check in IsComplete.
 */
#include "ConnectionProfile.h"

#include "CodePage.h"
#include "ProgramFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

constexpr std::string_view kBlanks = " \t\r";

// All-blank text gives an empty view; otherwise both ends are cut, so "  a b \r" becomes "a b".
std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Where each key of the file goes.
std::string* Field(ConnectionProfile& profile, std::string_view key)
{
    static const std::pair<std::string_view, std::string ConnectionProfile::*> kFields[] = {
        {"ssh_host", &ConnectionProfile::sshHost},
        {"ssh_user", &ConnectionProfile::sshUser},
        {"ssh_password", &ConnectionProfile::sshPassword},
        {"ssh_host_key", &ConnectionProfile::hostKey},
        {"mysql_user", &ConnectionProfile::mysqlUser},
        {"mysql_password", &ConnectionProfile::mysqlPassword},
        {"mysql_database", &ConnectionProfile::mysqlDatabase},
    };
    // Keys are compared exactly, case included. An unknown key gives nullptr, which the reader
    // reports as an unrecognised line.
    for (const auto& [name, field] : kFields)
        if (name == key)
            return &(profile.*field);
    return nullptr;
}

// The whole file, when it belongs to this user and no one else may open it;
// else the failure.
bool ReadPrivateFile(const std::string& path, std::string& text, std::wstring& failure)
{
    const std::wstring name = codepage::Utf8ToWide(path);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // fstat on the open descriptor examines the very file being read, not whatever the path names
    // later.
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            close(fd);
        failure = L"无法读取连接配置文件 " + name;
        return false;
    }
    // Any group or other permission bit refuses the file: 0640 fails because 0640 & 077 is 040,
    // while 0600 passes.
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        failure = L"连接配置文件 " + name + L" 必须属于当前用户，且只允许所有者读写（chmod 600）";
        return false;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    // A negative count means the loop ended on a read error; the text read so far is not used.
    if (n < 0) {
        failure = L"无法读取连接配置文件 " + name;
        return false;
    }
    return true;
}

} // namespace

bool ConnectionProfile::IsComplete() const
{
    // All seven fields must be non-empty; a line such as "mysql_user=" leaves its field empty and
    // so fails here.
    return !sshHost.empty() && !sshUser.empty() && !sshPassword.empty() && !hostKey.empty() &&
           !mysqlUser.empty() && !mysqlPassword.empty() && !mysqlDatabase.empty();
}

std::string ConnectionProfilePath()
{
    const char* chosen = std::getenv("VORN_PROFILE");
    // An empty VORN_PROFILE counts as unset.
    return chosen && *chosen ? chosen : platform::ConfigFolder() + "/connection.ini";
}

ProfileReading ReadConnectionProfile(const std::string& path, const std::string& groupId)
{
    ProfileReading reading;
    std::string text;
    if (!ReadPrivateFile(path, text, reading.failure))
        return reading;
    // A leading UTF-8 byte order mark is dropped so the first line's header or key is matched.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);

    std::map<std::string, ConnectionProfile, std::less<>> sections;
    ConnectionProfile* section = nullptr;  // keys before the first section belong to none
    std::istringstream lines(text);
    std::string raw;
    // number counts every line, blank and comment lines included, so the reported number matches
    // the file as an editor shows it.
    for (int number = 1; std::getline(lines, raw); ++number) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        // "[ main ]" names section main. A repeated header returns to the same profile, so its
        // later keys add to or overwrite the earlier ones.
        if (line.front() == '[' && line.back() == ']') {
            section = &sections[std::string(Trim(line.substr(1, line.size() - 2)))];
            continue;
        }
        const size_t equals = line.find('=');
        // A key before any section, a line without '=', and an unknown key all end the reading
        // with a failure.
        std::string* field = equals == std::string_view::npos || !section
                                 ? nullptr
                                 : Field(*section, Trim(line.substr(0, equals)));
        if (!field) {
            reading.failure = L"连接配置文件 " + codepage::Utf8ToWide(path) + L" 第 " + std::to_wstring(number) +
                              L" 行无法识别";
            return reading;
        }
        *field = Trim(line.substr(equals + 1));
    }
    // With neither the group nor default present, the reading carries no failure and its profile
    // stays default-constructed.
    auto chosen = sections.find(groupId);
    if (chosen == sections.end())
        chosen = sections.find("default");
    if (chosen != sections.end())
        reading.profile = chosen->second;
    return reading;
}
