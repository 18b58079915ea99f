/*
 * Puts a database failure into words for the log and for the user. The log line joins what failed
 * and the reason in the program code page. The box either names the lost rights and then runs the
 * sign-in offer stored process-wide by SetSignInOffer, or shows a headline over the error kind's
 * sentence and the reason.
 */
#include "FailureNotice.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "ErrorKinds.h"
#include "LogRecord.h"
#include "MessageBox.h"
#include "MySql.h"

std::string FailureLogLine(const Failure& failure)
{
    // Only the wide part is converted; the reason is already in the program code page and is
    // appended as it is.
    return codepage::WideToAnsi(failure.what + L"失败------") + failure.reason;
}

void LogFailure(LogLineQueue& log, HWND mainFrame, const Failure& failure, const std::source_location& where)
{
    RecordLine(log, mainFrame, FailureLogLine(failure), where);
}

namespace {

std::function<void()>& SignInOffer()
{
    static std::function<void()> offer;
    return offer;
}

std::wstring GeneralHeadline(const Failure& failure)
{
    return failure.what + L"失败：";
}

} // namespace

void SetSignInOffer(std::function<void()> offer)
{
    SignInOffer() = std::move(offer);
}

std::wstring FailureHeadline(const Failure& failure, const std::wstring& headline)
{
    return ReasonLeadsBox(failure.code) ? GeneralHeadline(failure) : headline;
}

void TellFailure(QWidget* owner, const Failure& failure)
{
    TellFailure(owner, failure, GeneralHeadline(failure), kAppTitle);
}

void TellFailure(QWidget* owner, const Failure& failure, const std::wstring& headline, const std::wstring& caption)
{
    // Rights gone: the reason text is not shown, and the offer runs only after the box is
    // answered.
    if (failure.code == kRightsGoneError) {
        ShowMessageBox(owner, RightsGoneText(failure.what), caption);
        // A copy: the offer may replace itself.
        if (const std::function<void()> offer = SignInOffer())
            offer();
        return;
    }
    ShowMessageBox(owner,
                   FailureHeadline(failure, headline) + L"\n" +
                       ErrorReasonText(failure.code, codepage::AnsiToWide(failure.reason)),
                   caption);
}
