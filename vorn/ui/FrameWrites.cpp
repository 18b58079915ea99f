/*
 * Posts each write as one named task on the serial worker and answers the frame or a dialog by
 * message. The task calls the write. On success it notes the write as done if a sign-in is ending
 * and posts the write's payload; on failure it logs a Failure and posts that instead.
 */
#include "FrameWrites.h"

#include "CodePage.h"
#include "FailureNotice.h"
#include "LogRecord.h"
#include "MySql.h"
#include "SerialWorker.h"

bool FrameWrites::Run(std::wstring name, Answer answer, Write write, std::wstring parent)
{
    return Run(std::move(name), frame_, answer, std::move(write), std::move(parent));
}

bool FrameWrites::Run(std::wstring name, HWND to, Answer answer, Write write, std::wstring parent)
{
    const std::string named = codepage::WideToAnsi(name);
    // The task copies the frame handle and the name but takes the log by reference, so the log
    // queue must outlive every task posted here.
    return worker_.Post([frame = frame_, to, &log = log_, name = std::move(name), named, answer, write = std::move(write),
                         parent = std::move(parent)] {
        std::string reason;
        int code = 0;
        try {
            std::unique_ptr<MessagePayload> result = write();
            RecordDoneIfEnding(log, frame, named);
            PostMessage(to, answer.message, answer.wParam, LPARAM(answer.generation), std::move(result));
            return;
        } catch (const CMySQLError& e) {
            // A record-gone error on a write that has a parent is reported by the parent's name;
            // any other database error keeps its own text and code.
            reason = e.code == kRecordGoneError && !parent.empty() ? codepage::WideToAnsi(parent + L"已被删除")
                                                                    : e.message;
            code = e.code;
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            reason = codepage::WideToAnsi(L"未知错误");
        }
        Failure failure{name, reason, code};
        LogFailure(log, frame, failure);
        PostMessage(to, answer.message, answer.wParam, LPARAM(answer.generation), MakePayload(std::move(failure)));
    }, named);
}

FrameWrites::Note FrameWrites::Notes() const
{
    return [frame = frame_, &log = log_](const std::string& line) { RecordLine(log, frame, line); };
}

void FrameWrites::Require(bool taken, const wchar_t* reason)
{
    if (!taken)
        throw CMySQLError(reason, 0);
}

bool FrameWrites::TellIfFailed(QWidget* owner, const Message& answer)
{
    const Failure* failure = answer.Payload<Failure>();
    if (failure)
        TellFailure(owner, *failure);
    return failure != nullptr;
}
