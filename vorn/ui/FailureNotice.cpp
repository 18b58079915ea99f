#include "FailureNotice.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "LogLineQueue.h"
#include "MessageBox.h"
#include "Messages.h"

std::string FailureLogLine(const Failure& failure)
{
    return codepage::WideToAnsi(failure.what + L"失败------") + failure.reason;
}

void LogFailure(LogLineQueue& log, HWND mainFrame, const Failure& failure)
{
    log.Push(MYSTRING_QV::CMyString(FailureLogLine(failure)));
    PostMessage(mainFrame, WM_LOG_TEXT_QUEUED);
}

void TellFailure(QWidget* owner, const Failure& failure)
{
    ShowMessageBox(owner, failure.what + L"失败：\n" + codepage::AnsiToWide(failure.reason), kAppTitle);
}
