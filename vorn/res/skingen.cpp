// Draws the skin images of the result lists and the project bar into the
// folder given on the command line; run at build time.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Renders one image of `size` through `draw` and writes it as a PNG named `name` in `folder`. The
// image starts fully transparent, so any pixel `draw` leaves alone stays see-through. It returns
// false when the file cannot be written, and main turns that into a non-zero exit.
bool Save(const QString& folder, const char* name, QSize size,
          const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter is ended first so that everything drawn is in the image before it is saved.
    painter.end();
    return image.save(folder + QLatin1Char('/') + QLatin1String(name), "PNG");
}

// Draws a 16 by 16 disc shaded from a lighter top to `colour` at the bottom, with a darker rim. It
// returns with a round-capped white pen of width 2.2 and no brush, so the mark the caller draws
// next is white over the disc and never filled.
void Disc(QPainter& painter, QColor colour)
{
    QLinearGradient fill(0, 0, 0, 16);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour);
    painter.setBrush(fill);
    painter.setPen(QPen(colour.darker(140), 1));
    // The 0.5 offset puts the 1-pixel outline on pixel centres, so the 15-wide circle stays inside
    // the 16 pixels.
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

// Fills a triangle that spans the 10 by 6 image with its tip at x 5, pointing up or down.
void Arrow(QPainter& painter, bool up)
{
    QPainterPath triangle;
    if (up) {
        triangle.moveTo(5, 0.5);
        triangle.lineTo(9.5, 5.5);
        triangle.lineTo(0.5, 5.5);
    } else {
        triangle.moveTo(0.5, 0.5);
        triangle.lineTo(9.5, 0.5);
        triangle.lineTo(5, 5.5);
    }
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0x4d, 0x6e, 0x96));
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application is built, so the tool runs at build time without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Missing parent folders are made too; the result is not checked, so a folder that cannot be
    // made shows up as failed saves.
    QDir().mkpath(folder);

    bool saved = Save(folder, "accept.PNG", {16, 16}, [](QPainter& p) {
        Disc(p, QColor(0x2f, 0x9e, 0x44));
        p.drawPolyline(QPolygonF({{4.2, 8.3}, {7, 11}, {11.8, 5.2}}));
    });
    // With &= every image is still attempted after a failure, and the exit code is 1 if any of
    // them failed.
    saved &= Save(folder, "cross.PNG", {16, 16}, [](QPainter& p) {
        Disc(p, QColor(0xd6, 0x33, 0x33));
        p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
        p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
    });
    saved &= Save(folder, "ArrowUp.PNG", {10, 6}, [](QPainter& p) { Arrow(p, true); });
    saved &= Save(folder, "ArrowDown.PNG", {10, 6}, [](QPainter& p) { Arrow(p, false); });
    // A vertical gradient strip 8 wide, with a darker line on its last row, y 32.
    saved &= Save(folder, "headerBK.PNG", {8, 33}, [](QPainter& p) {
        QLinearGradient fill(0, 0, 0, 33);
        fill.setColorAt(0, QColor(0xf4, 0xfb, 0xff));
        fill.setColorAt(0.5, QColor(0xdd, 0xea, 0xf8));
        fill.setColorAt(1, QColor(0xc6, 0xd9, 0xf0));
        p.fillRect(QRect(0, 0, 8, 33), fill);
        p.setPen(QColor(0xa5, 0xbf, 0xdd));
        p.drawLine(0, 32, 8, 32);
    });
    return saved ? 0 : 1;
}
