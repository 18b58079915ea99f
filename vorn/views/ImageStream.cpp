/*
 * Loads skin PNGs from the folder beside the program into a holder that keeps the raw bytes and
 * the decoded picture, and answers size and drawing from the decoded one.
 */
#include "ImageStream.h"

#include "AppFolder.h"

#include <QFile>
#include <QPainter>

QString SkinImagePath(const char* fileName)
{
    return QString::fromStdWString(GetAppDirectory()) + QStringLiteral("/skin/") +
           QLatin1String(fileName);
}

bool LoadImageStream(ImageStream& image, const QString& path)
{
    // Emptied first, so a failed read leaves nothing of the previous image.
    ReleaseImageStream(image);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    QByteArray bytes = file.readAll();
    // A short read counts as failure; the bytes are stored only after this check.
    if (bytes.size() != size)
        return false;
    image.decoded = QImage::fromData(bytes, "PNG");
    image.bytes = std::move(bytes);
    return true;
}

void ReleaseImageStream(ImageStream& image)
{
    image = ImageStream{};
}

bool HasImage(const ImageStream& image)
{
    // True for any file read whole, even one that failed to decode; its width and height are then
    // 0 and drawing does nothing.
    return !image.bytes.isEmpty();
}

int GetImageWidth(const ImageStream& image)
{
    return image.decoded.width();
}

int GetImageHeight(const ImageStream& image)
{
    return image.decoded.height();
}

void DrawImageStream(const ImageStream& image, QPainter& painter, const QRect& rect)
{
    if (!image.decoded.isNull())
        painter.drawImage(rect, image.decoded);
}
