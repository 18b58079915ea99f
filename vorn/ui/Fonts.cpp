/*
 * Builds the font for lists, trees and small labels: a list of families tried in order, at the
 * given pixel size and normal weight.
 */
#include "Fonts.h"

#include <QStringList>

QFont SongFont(int pixelHeight)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    return font;
}
