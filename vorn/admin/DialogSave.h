#pragma once

#include "AppTitle.h"
#include "FailureNotice.h"
#include "FrameWrites.h"
#include "MessageLayer.h"
#include "Messages.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

// A dialog's save, a write of the frame's (FrameWrites): one at a time, with
// the OK button disabled while it runs. The task holds copies of everything
// it writes and answers the dialog's handle with WM_DLG_RESULT (the result,
// or the Failure), so a dialog that closes meanwhile leaves the task nothing
// to read: the answer is simply refused, and the failure is on record all
// the same. A failure is told in a box, the dialog's own text with the
// reason under it; `done` hears of a save the database took.
//
//   save_.Start(L"创建部门“推广部”", [name] { return CDBSession().insertDepartment(...); });
template <class Result>
class DialogSave {
public:
    DialogSave(QWidget* dialog, QPushButton* ok, FrameWrites& writes, std::wstring headline,
               std::function<void(const Result& result)> done)
        : dialog_(dialog), port_(new MessagePort(dialog, [this](Message& message) { return OnMessage(message); })),
          ok_(ok), writes_(writes), headline_(std::move(headline)), done_(std::move(done))
    {
    }

    bool Busy() const { return busy_; }

    // Starts the write unless one runs; it fails by throwing. `parent` names
    // the record it goes under, as FrameWrites::Run takes it.
    void Start(std::wstring name, std::function<Result()> task, std::wstring parent = {})
    {
        if (busy_)
            return;
        busy_ = true;
        ok_->setEnabled(false);
        const bool queued = writes_.Run(std::move(name), port_->Handle(), {WM_DLG_RESULT, 1, 0},
                                        [task = std::move(task)] { return MakePayload(task()); }, std::move(parent));
        if (!queued)
            Finish();
    }

private:
    LRESULT OnMessage(Message& message)
    {
        if (message.id != WM_DLG_RESULT)
            return 0;
        Finish();
        if (const Failure* failure = message.Payload<Failure>())
            TellFailure(dialog_, *failure, headline_, kAppTitle);
        else if (const Result* result = message.Payload<Result>())
            done_(*result);
        return 0;
    }

    void Finish()
    {
        busy_ = false;
        ok_->setEnabled(true);
    }

    QWidget* dialog_;
    MessagePort* port_;
    QPushButton* ok_;
    FrameWrites& writes_;
    const std::wstring headline_;
    std::function<void(const Result&)> done_;
    bool busy_ = false;
};
