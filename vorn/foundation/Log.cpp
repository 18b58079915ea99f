/*
 * Appends timestamped lines to a log file under the data folder. InitLog names the file after the
 * current minute and stores its path under a mutex. CloseLog empties that path, and every later
 * write is then dropped. Each write builds a prefix with the program, time, thread and source
 * position, converts the text to UTF-8, reopens the file for appending, takes the file lock and
 * writes the whole line.
 */
#include "Log.h"

#include "CodePage.h"
#include "FileLock.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "ThreadQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// A holder that hangs may delay a line this long, never freeze the logger:
// after it the line is written unlocked, still whole thanks to O_APPEND.
constexpr auto kLockLimit = std::chrono::milliseconds(500);
// A formatted message is cut to 8191 bytes plus its terminator, and the prefix is likewise cut at
// 259.
constexpr size_t kMaxText = 8192;
constexpr size_t kMaxPrefix = 259;

std::mutex g_pathLock;
std::string g_path;

const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

// Repeats partial writes until every byte is out. A write that returns 0 or -1 ends the loop, and
// the rest of the line is dropped.
void WriteWhole(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

std::string LogFileName(const platform::LocalTime& time)
{
    char name[64];
    std::snprintf(name, sizeof name, "%4d-%02d-%02d-%02d-%02d.log", time.year, time.month, time.day, time.hour,
                  time.minute);
    return name;
}

std::string LogTimeText(const platform::LocalTime& time)
{
    char text[32];
    // The millisecond is padded to six digits, so 42 ms prints as 000042.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d-%06d", time.hour, time.minute, time.second, time.millisecond);
    return text;
}

void InitLog()
{
    std::string folder = platform::DataFolder() + "/log";
    // The result is not checked. An existing folder is fine, and if no folder can be made, each
    // later open fails and its line is dropped.
    mkdir(folder.c_str(), 0750);
    std::lock_guard guard(g_pathLock);
    g_path = folder + "/" + LogFileName(platform::LocalTimeNow());
}

void CloseLog()
{
    std::lock_guard guard(g_pathLock);
    g_path.clear();
}

std::string GetLogPath()
{
    std::lock_guard guard(g_pathLock);
    return g_path;
}

void WriteLogLine(const char* sourcePath, int line, const char* text)
{
    WriteLogLine(sourcePath, line, codepage::AnsiToWide(text ? text : ""));
}

void WriteLogLine(const char* sourcePath, int line, std::wstring_view text)
{
    // Takes a copy of the path, so the mutex is not held while the file is opened and written.
    const std::string path = GetLogPath();
    if (path.empty())
        return;
    char prefix[kMaxPrefix + 1];
    std::snprintf(prefix, sizeof prefix, "%s:[%s] ThreadID:0x%0x\t %s: %d\t", platform::ProgramFileName().c_str(),
                  LogTimeText(platform::LocalTimeNow()).c_str(), platform::CurrentThreadId(),
                  FileNameOf(sourcePath ? sourcePath : ""), line);
    std::string whole = prefix;
    whole += codepage::WideToUtf8(text);
    whole += "\r\n";

    // Whatever else lies under the log's name (a link, a FIFO) gets no line.
    const RegularFile file(path, O_WRONLY | O_APPEND | O_CREAT, 0640);
    if (!file.IsOpen())
        return;
    platform::LockFile(file.Fd(), kLockLimit);
    WriteWhole(file.Fd(), whole);
    // Closing releases the lock.
}

void WriteLog(const char* sourcePath, int line, const char* format, ...)
{
    if (!format)
        return;
    char text[kMaxText] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    WriteLogLine(sourcePath, line, text);
}
