#pragma once

#include "MyListCtrl.h"
#include "PumpUntil.h"
#include "SelectStandard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

// Acts on the next modal dialog of type Dialog as soon as it shows, while
// the watch lives: for the dialogs a command runs with exec().
template <class Dialog>
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(Dialog&)> act)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer_.stop();
            act(*dialog);
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

// Clicks a row of the rule list and waits for the pick.
inline void PickRule(CSelectStandard& dialog, int row)
{
    CMyListCtrl& list = *dialog.List();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(row)).center());
    const std::wstring id = list.GetItemText(row, 0).toStdWString();
    ASSERT_TRUE(PumpUntil([&] { return dialog.PickedId() == id; }, std::chrono::seconds(30)));
}
