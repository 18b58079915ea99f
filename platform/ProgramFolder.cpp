/*
 * Finds the program's path through /proc/self/exe and derives the data and settings folders from
 * environment variables, creating them with MakeFolders.
 */
#include "ProgramFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// mkdir -p with owner-only access for the folders it creates.
void MakeFolders(const std::string& path)
{
    // Searching from 1 skips a leading '/'; /a/b makes /a, then /a/b once find returns npos and
    // substr takes the whole path. A folder that already exists makes mkdir fail and is left as it
    // is.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

} // namespace

std::string ProgramPath()
{
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // A result filling the whole buffer may be truncated, so it counts as unreadable.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return "";
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string ProgramFolder()
{
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string ProgramFileName()
{
    std::string path = ProgramPath();
    // With no '/', npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}

std::string DataFolder()
{
    std::string dir = Env("VORN_DATA_DIR");
    if (dir.empty()) {
        std::string program = ProgramFolder();
        if (!program.empty() && access(program.c_str(), W_OK) == 0)
            return program;
        std::string base = Env("XDG_DATA_HOME");
        if (base.empty())
            base = Env("HOME") + "/.local/share";
        dir = base + "/vorn";
    }
    // Trailing slashes are dropped, keeping a lone '/'.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    MakeFolders(dir);
    return dir;
}

std::string ConfigFolder()
{
    std::string base = Env("XDG_CONFIG_HOME");
    if (base.empty())
        base = Env("HOME") + "/.config";
    std::string dir = base + "/vorn";
    MakeFolders(dir);
    return dir;
}

} // namespace platform
