#include "ShellOpen.h"

#include <QDesktopServices>

namespace {

ShellOpenRecorder* recorder = nullptr;

} // namespace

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
    return QDesktopServices::openUrl(url);
}
