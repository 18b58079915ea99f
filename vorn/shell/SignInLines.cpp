#include "SignInLines.h"

#include "CodePage.h"
#include "FrameWrites.h"

namespace {

std::wstring SignInTo(const std::wstring& user, const std::wstring& groupId)
{
    return L"用户" + Quoted(user) + L"登录集团 " + groupId;
}

// A session's first or last line: the log pane's lines between two of them
// are of that session.
std::string SessionMark(const std::wstring& text)
{
    return codepage::WideToAnsi(L"======== " + text + L" ========");
}

} // namespace

std::string SignedInLine(const std::wstring& user, const std::wstring& groupId)
{
    return SessionMark(SignInTo(user, groupId));
}

std::string SignInEndedLine(const std::wstring& user, const std::wstring& groupId)
{
    return SessionMark(SignInTo(user, groupId) + L" 已结束");
}

std::wstring SignInFailedLine(const std::wstring& user, const std::wstring& groupId, const std::wstring& reason)
{
    return SignInTo(user, groupId) + L" 失败：" + reason;
}
