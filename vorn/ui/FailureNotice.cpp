#include "FailureNotice.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "LogLineQueue.h"
#include "MessageBox.h"
#include "Messages.h"

void LogFailure(LogLineQueue& log, HWND mainFrame, const Failure& failure)
{
    log.Push(MYSTRING_QV::CMyString(codepage::WideToAnsi(failure.what + L"失败------") + failure.reason));
    PostMessage(mainFrame, WM_LOG_TEXT_QUEUED);
}

void TellFailure(QWidget* owner, const Failure& failure)
{
    ShowMessageBox(owner, failure.what + L"失败：\n" + codepage::AnsiToWide(failure.reason), kAppTitle);
}
