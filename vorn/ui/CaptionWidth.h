#pragma once

class QString;
class QWidget;

// The least width at which a window's title bar shows the whole caption:
// beside it the frame draws the window's icon and the buttons a window
// manager may add, each about a title bar's height wide, and a margin at
// either end. A window narrower than this shows its title cut short.
int CaptionWidth(const QWidget& window, const QString& caption);
