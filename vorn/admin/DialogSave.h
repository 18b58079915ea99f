#pragma once

#include "MessageLayer.h"
#include "Messages.h"
#include "SerialWorker.h"

#include <QObject>
#include <QPushButton>

#include <functional>
#include <optional>
#include <utility>

// A dialog's save, run on a worker: one at a time, with the OK button
// disabled while it runs. The task holds copies of everything it writes and
// answers the dialog's handle with WM_DLG_RESULT (wParam 1 and the result
// as payload, or 0 after a failure of any kind), so a dialog that closes
// meanwhile leaves the task nothing to read: the answer is simply refused.
//
//   save_.Start([name] { return std::optional(CDBSession().insertDepartment(...)); });
//   ... WindowProc: if (save_.OnMessage(message, [&](const int* id) { ... })) return;
template <class Result>
class DialogSave {
public:
    DialogSave(QObject* dialog, QPushButton* ok, SerialWorker& worker,
               std::function<void(const Result* result)> done)
        : port_(new MessagePort(dialog, [this](Message& message) { return OnMessage(message); })), ok_(ok),
          worker_(worker), done_(std::move(done))
    {
    }

    bool Busy() const { return busy_; }

    // Starts the task unless one runs; a task answering nothing failed.
    void Start(std::function<std::optional<Result>()> task)
    {
        if (busy_)
            return;
        busy_ = true;
        ok_->setEnabled(false);
        const bool queued = worker_.Post([task = std::move(task), dialog = port_->Handle()] {
            std::optional<Result> result;
            try {
                result = task();
            } catch (...) {
            }
            if (result)
                PostMessage(dialog, WM_DLG_RESULT, 1, 0, MakePayload(std::move(*result)));
            else
                PostMessage(dialog, WM_DLG_RESULT, 0);
        });
        if (!queued)
            PostMessage(port_->Handle(), WM_DLG_RESULT, 0);
    }

private:
    LRESULT OnMessage(Message& message)
    {
        if (message.id != WM_DLG_RESULT)
            return 0;
        busy_ = false;
        ok_->setEnabled(true);
        done_(message.wParam == 1 ? message.Payload<Result>() : nullptr);
        return 0;
    }

    MessagePort* port_;
    QPushButton* ok_;
    SerialWorker& worker_;
    std::function<void(const Result*)> done_;
    bool busy_ = false;
};
