#pragma once

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

// The picture of the first message box that comes up while `show` runs;
// the box is answered once it was taken. Null when none came up.
inline QImage BoxPicture(const std::function<void()>& show)
{
    QImage picture;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        QTest::qWait(50);
        picture = box->grab().toImage();
        box->accept();
    });
    poll.start(5);
    show();
    return picture;
}
