/*
 * Paints a command icon into a transparent square pixmap: a rounded tile with a top-to-bottom
 * gradient from a lighter shade and a darker outline, in a colour picked by the id, with the
 * label's first character centred in bold white.
 */
#include "CommandIcons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

QIcon CommandIcon(unsigned int id, const QString& label, int size)
{
    static constexpr std::array<QRgb, 8> kTiles = {0x2b6cb0, 0x2f855a, 0xc05621, 0x6b46c1,
                                                   0xb83280, 0x2c7a7b, 0x975a16, 0x4a5568};
    // Id modulo eight: 32899 and 32907 both give index 3 and share a colour.
    const QColor tile(kTiles[id % kTiles.size()]);

    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, tile.lighter(135));
    fill.setColorAt(1, tile);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    painter.fillPath(shape, fill);
    painter.setPen(tile.darker(130));
    painter.drawPath(shape);

    QFont font;
    // Glyphs are five eighths of the tile: 32 px gives 20 px; an empty label draws no text.
    font.setPixelSize(size * 5 / 8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, label.left(1));
    painter.end();
    return QIcon(pixmap);
}
