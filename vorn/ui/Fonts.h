#pragma once

#include <QFont>

// "宋体" at the given pixel height, or the CJK font that stands in for it
// where it is not installed: the font of lists, trees and small labels.
QFont SongFont(int pixelHeight = 12);
