/*
 * Opens http and https addresses with QDesktopServices. Two process-wide hooks change what
 * happens: a stack of live ShellOpenRecorder objects that capture the addresses instead of opening
 * them, and the most recently made BrowserFailureLog, which reports addresses no browser took.
 */
#include "ShellOpen.h"

#include "LogRecord.h"


#include <QDesktopServices>

namespace {

// The innermost live recorder. Each recorder saves the previous one in outer_ and puts it back
// when destroyed, so recorders must end in reverse order of creation.
ShellOpenRecorder* recorder = nullptr;
BrowserFailureLog* failureLog = nullptr;

} // namespace

BrowserFailureLog::BrowserFailureLog(LogLineQueue& lines, HWND window) : lines_(lines), window_(window)
{
    failureLog = this;
}

BrowserFailureLog::~BrowserFailureLog()
{
    // Cleared only while this is still the registered log, so destroying an older log leaves a
    // newer one in place.
    if (failureLog == this)
        failureLog = nullptr;
}

void BrowserFailureLog::Report(const QUrl& url)
{
    const std::wstring line = L"未找到可用的浏览器，无法打开网址：" + url.toString().toStdWString();
    RecordLine(lines_, window_, line);
}

ShellOpenRecorder::ShellOpenRecorder() : outer_(recorder)
{
    recorder = this;
}

ShellOpenRecorder::~ShellOpenRecorder()
{
    recorder = outer_;
}

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool ShellOpen(const QUrl& url)
{
    if (!IsWebAddress(url))
        return false;
    if (recorder) {
        recorder->opened_.push_back(url);
        return true;
    }
    // The platform starts the browser (xdg-open or one it knows) and says
    // whether it could.
    if (QDesktopServices::openUrl(url))
        return true;
    if (failureLog)
        failureLog->Report(url);
    return false;
}
