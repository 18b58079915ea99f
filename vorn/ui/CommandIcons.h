#pragma once

#include <QIcon>
#include <QString>

// The ribbon's command images, drawn by the program itself: a rounded tile
// in a colour chosen by the command id, with the first character of the
// command's label on it.
QIcon CommandIcon(unsigned int id, const QString& label, int size);
