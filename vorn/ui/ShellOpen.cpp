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

bool ShellOpen(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (recorder) {
        recorder->opened_.push_back(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}
