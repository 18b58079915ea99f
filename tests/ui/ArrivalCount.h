#pragma once

#include "MessageLayer.h"

#include <QCoreApplication>
#include <QObject>

// Counts the messages of one id posted to any window, as they arrive.
class ArrivalCount : public QObject {
public:
    explicit ArrivalCount(unsigned int id) : id_(id) { QCoreApplication::instance()->installEventFilter(this); }
    ~ArrivalCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* /*receiver*/, QEvent* event) override
    {
        if (const Message* message = PostedMessage(event); message && message->id == id_)
            ++count;
        return false;
    }

private:
    const unsigned int id_;
};
