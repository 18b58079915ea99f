/*
 * Queues each write on the serial worker and answers the frame window with PostMessage, whether
 * the write returns or throws. The name in the program code page labels the worker's task, and the
 * wide name goes into the Failure. TellIfFailed is the UI side of the answer.
 */
#include "FrameWrites.h"

#include "CodePage.h"
#include "FailureNotice.h"
#include "MySql.h"
#include "SerialWorker.h"

void FrameWrites::Run(std::wstring name, Answer answer, Write write, std::wstring parent)
{
    // Converted before the capture, because the capture moves name and leaves it empty.
    std::string named = codepage::WideToAnsi(name);
    worker_.Post([frame = frame_, &log = log_, name = std::move(name), answer, write = std::move(write),
                  parent = std::move(parent)] {
        std::string reason;
        try {
            // write() is evaluated among PostMessage's arguments, so a throw skips the success
            // post.
            PostMessage(frame, answer.message, answer.wParam, LPARAM(answer.generation), write());
            return;
        } catch (const CMySQLError& e) {
            // A kRecordGoneError with a parent is reported as "<parent>已被删除"; any other code, or
            // no parent, keeps the server's message.
            reason = e.code == kRecordGoneError && !parent.empty() ? codepage::WideToAnsi(parent + L"已被删除")
                                                                    : e.message;
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            reason = codepage::WideToAnsi(L"未知错误");
        }
        Failure failure{name, reason};
        LogFailure(log, frame, failure);
        PostMessage(frame, answer.message, answer.wParam, LPARAM(answer.generation), MakePayload(std::move(failure)));
    }, std::move(named));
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
