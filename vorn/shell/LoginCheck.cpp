#include "LoginCheck.h"

#include "AccountStore.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "MySql.h"
#include "Session.h"
#include "Tunnel.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kPauseAfterFailure = std::chrono::milliseconds(100);

// The text cut to `limit` bytes without splitting a UTF-8 character.
std::string CutUtf8(std::string text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

TunnelTarget TunnelTo(const ConnectionProfile& profile)
{
    TunnelTarget target;
    target.host = profile.sshHost;
    target.user = profile.sshUser;
    target.password = profile.sshPassword;
    target.hostKey = profile.hostKey;
    target.remotePort = kMySqlServerPort;
    target.localPort = GetTunnelPort();
    return target;
}

} // namespace

LoginOutcome CheckLogin(const LoginRequest& request, const std::atomic<bool>& cancelled)
{
    const ConnectionProfile& profile = request.profile;
    const std::string account = Utf8ToAnsiString(request.account.c_str());
    const std::string password = Utf8ToAnsiString(request.password.c_str());
    LoginOutcome outcome;
    bool errorSeen = false;
    for (int attempt = 0; attempt < kLoginAttempts; ++attempt) {
        // A tunnel that does not open shows as the connect's error below;
        // one refused (a host key that is not the pinned one, a port another
        // program listens on) ends the sign-in, since no attempt would mend it.
        const TunnelStart tunnel = SessionTunnel().Open(TunnelTo(profile));
        if (IsRefusal(tunnel)) {
            errorSeen = true;
            outcome.errorText = codepage::WideToUtf8(TunnelRefusalText(tunnel, GetTunnelPort()));
            outcome.errorCode = kTunnelRefusedError;
            NextTunnelPort();
            break;
        }
        try {
            CDBConnection db;
            UserRecord user{};
            if (db.getUserByLogin(account.c_str(), password.c_str(), &user)) {
                outcome.code = kLoginSignedIn;
                outcome.user = user;
                outcome.errorText.clear();
                return outcome;
            }
        } catch (const CMySQLError& error) {
            errorSeen = true;
            outcome.errorText = CutUtf8(AnsiToUtf8(error.message.c_str()), kMaxErrorText);
            outcome.errorCode = error.code;
        }
        if (cancelled.load())
            break;
        NextTunnelPort();
        std::this_thread::sleep_for(kPauseAfterFailure);
    }
    if (!errorSeen)
        outcome.code = kLoginRefused;
    else
        outcome.code = cancelled.load() ? kLoginCancelled : kLoginDatabaseError;
    if (outcome.code != kLoginDatabaseError)
        outcome.errorText.clear();
    return outcome;
}

DbAccount AccountOf(const ConnectionProfile& profile)
{
    return {profile.mysqlUser.c_str(), profile.mysqlPassword.c_str(), profile.mysqlDatabase.c_str()};
}

LoginOutcome SignInWith(const LoginRequest& request, const std::atomic<bool>& cancelled)
{
    const SignInId signIn = ProposeSignIn(AccountOf(request.profile));
    const SignInScope scope(signIn);
    LoginOutcome outcome = CheckLogin(request, cancelled);
    if (outcome.code == kLoginSignedIn) {
        AdoptSignIn(signIn);
        outcome.signIn = signIn;
    } else
        DiscardSignIn(signIn);
    return outcome;
}

std::string UnfinishedWorkLine(const UnfinishedWork& unfinished, SignInEnding ending)
{
    if (unfinished.Empty())
        return {};
    auto named = [](const wchar_t* what, const std::vector<std::string>& names) {
        std::string part = codepage::WideToAnsi(std::wstring(what) + std::to_wstring(names.size()) + L" 项：");
        for (size_t i = 0; i < names.size(); ++i)
            part += (i > 0 ? codepage::WideToAnsi(L"、") : std::string()) + names[i];
        return part;
    };
    const wchar_t* opening = ending == SignInEnding::kExit ? L"退出程序：本次登录的 " : L"切换登录：上一次登录的 ";
    std::string line = codepage::WideToAnsi(
        opening + std::to_wstring(unfinished.refused.size() + unfinished.interrupted.size()) + L" 项操作未完成（");
    if (!unfinished.refused.empty())
        line += named(L"未执行 ", unfinished.refused);
    if (!unfinished.refused.empty() && !unfinished.interrupted.empty())
        line += codepage::WideToAnsi(L"；");
    if (!unfinished.interrupted.empty())
        line += named(L"执行中被中断、未提交 ", unfinished.interrupted);
    return line + codepage::WideToAnsi(L"）");
}
