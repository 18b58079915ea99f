#pragma once

#include "MessageLayer.h"

#include <QCoreApplication>
#include <QObject>

#include <functional>
#include <vector>

// A window that records what is posted or sent to it, and hands each
// message to `onMessage` when set.
class MessageSink {
public:
    struct Record {
        unsigned int id;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Record&) const = default;
    };

    MessageSink()
        : port_(new MessagePort(&owner_, [this](Message& message) {
              records.push_back({message.id, message.wParam, message.lParam});
              if (onMessage)
                  onMessage(message);
              return LRESULT{0};
          }))
    {
    }
    HWND Handle() const { return port_->Handle(); }

    // Delivers what is queued, then hands out and forgets what arrived.
    std::vector<Record> Take()
    {
        QCoreApplication::sendPostedEvents();
        std::vector<Record> taken;
        taken.swap(records);
        return taken;
    }

    std::vector<Record> records;
    std::function<void(const Message&)> onMessage;

private:
    QObject owner_;
    MessagePort* port_;
};
