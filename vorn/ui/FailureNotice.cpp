#include "FailureNotice.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "ErrorKinds.h"
#include "LogRecord.h"
#include "MessageBox.h"

std::string FailureLogLine(const Failure& failure)
{
    return codepage::WideToAnsi(failure.what + L"失败------") + failure.reason;
}

void LogFailure(LogLineQueue& log, HWND mainFrame, const Failure& failure, const std::source_location& where)
{
    RecordLine(log, mainFrame, FailureLogLine(failure), where);
}

void TellFailure(QWidget* owner, const Failure& failure)
{
    TellFailure(owner, failure, failure.what + L"失败：", kAppTitle);
}

void TellFailure(QWidget* owner, const Failure& failure, const std::wstring& headline, const std::wstring& caption)
{
    ShowMessageBox(owner, headline + L"\n" + ErrorReasonText(failure.code, codepage::AnsiToWide(failure.reason)), caption);
}
