/*
 * Writes each record line to the log file with the caller's source position, then queues it for
 * the log pane and posts the main frame a notice. Wide lines are converted to the program's code
 * page only for the pane.
 */
#include "LogRecord.h"

#include "CodePage.h"
#include "Log.h"
#include "LogLineQueue.h"
#include "Messages.h"
#include "SignIn.h"

namespace {

void ShowInPane(LogLineQueue& log, HWND mainFrame, const std::string& line)
{
    log.Push(MYSTRING_QV::CMyString(line));
    PostMessage(mainFrame, WM_LOG_TEXT_QUEUED);
}

} // namespace

void RecordLine(LogLineQueue& log, HWND mainFrame, const std::string& line, const std::source_location& where)
{
    WriteLogLine(where.file_name(), int(where.line()), line.c_str());
    ShowInPane(log, mainFrame, line);
}

void RecordLine(LogLineQueue& log, HWND mainFrame, const std::wstring& line, const std::source_location& where)
{
    WriteLogLine(where.file_name(), int(where.line()), line);
    ShowInPane(log, mainFrame, codepage::WideToAnsi(line));
}

void RecordLoss(LogLineQueue& log, HWND mainFrame, const std::string& line, const std::source_location& where)
{
    RecordLine(log, mainFrame, line, where);
    PostMessage(mainFrame, WM_LOST_WORK_NAMED);
}

void RecordDoneIfEnding(LogLineQueue& log, HWND mainFrame, const std::string& write,
                        const std::source_location& where)
{
    // A finished write is recorded only while the current sign-in is ending, with a fixed marker
    // placed before the write's name.
    if (IsSignInEnding(CurrentSignIn()))
        RecordLine(log, mainFrame, codepage::WideToAnsi(L"登录结束前已完成------") + write, where);
}
