#include "FrameWrites.h"

#include "CodePage.h"
#include "FailureNotice.h"
#include "Log.h"
#include "LogLineQueue.h"
#include "Messages.h"
#include "MySql.h"
#include "SerialWorker.h"

void FrameWrites::Run(std::wstring name, Answer answer, Write write)
{
    std::string named = codepage::WideToAnsi(name);
    worker_.Post([frame = frame_, &log = log_, name = std::move(name), answer, write = std::move(write)] {
        std::string reason;
        try {
            PostMessage(frame, answer.message, answer.wParam, LPARAM(answer.generation), write());
            return;
        } catch (const CMySQLError& e) {
            reason = e.message;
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

FrameWrites::Note FrameWrites::Notes() const
{
    return [frame = frame_, &log = log_](const std::string& line) {
        WriteLogLine(__FILE__, __LINE__, line.c_str());
        log.Push(MYSTRING_QV::CMyString(line));
        PostMessage(frame, WM_LOG_TEXT_QUEUED);
    };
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
