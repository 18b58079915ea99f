#include "CaptionWidth.h"

#include <QString>
#include <QStyle>
#include <QWidget>

namespace {

// The icon, up to three buttons and the margins, counted in title bar heights.
constexpr int kTitleBarItems = 6;

} // namespace

int CaptionWidth(const QWidget& window, const QString& caption)
{
    const int room = kTitleBarItems * window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return window.fontMetrics().horizontalAdvance(caption) + room;
}
