#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QPainter;
class QRect;

// One skin image: its PNG file's bytes as read, and the picture decoded from
// them once (null when the bytes are no image).
struct ImageStream {
    QByteArray bytes;
    QImage decoded;
};

// The path of a skin image in the folder "skin" beside the program.
QString SkinImagePath(const char* fileName);

// Reads the whole file; false (and the holder left empty) when it cannot be
// read.
bool LoadImageStream(ImageStream& image, const QString& path);
void ReleaseImageStream(ImageStream& image);
bool HasImage(const ImageStream& image);

// The decoded size; 0 without an image.
int GetImageWidth(const ImageStream& image);
int GetImageHeight(const ImageStream& image);

// Draws the image scaled into the rectangle; nothing without an image.
void DrawImageStream(const ImageStream& image, QPainter& painter, const QRect& rect);
