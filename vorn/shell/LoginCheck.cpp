/*
 * Signs a user in over an SSH tunnel to MySQL, and builds the log lines for work that a sign-in
 * left unfinished or that an exit forced. CheckLogin makes up to kLoginAttempts tries; each opens
 * the tunnel on the current port and looks the account up, and each failed try moves to the next
 * port. SignInWith wraps the check in a proposed sign-in, which is adopted on success and
 * discarded otherwise. The line builders join wide fragments, converted to the program code page,
 * with names that are already in it.
 */
#include "LoginCheck.h"

#include "AccountStore.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "MySql.h"
#include "Session.h"
#include "Tunnel.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr auto kPauseAfterFailure = std::chrono::milliseconds(100);

// The text cut to `limit` bytes without splitting a UTF-8 character.
std::string CutUtf8(std::string text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // For "ab中" (bytes a, b, E4, B8, AD) with a limit of 4, the loop backs over AD and B8 and
    // stops at E4, leaving "ab".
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
    LoginOutcome outcome;
    // A name or a password GBK cannot hold is wrong: it matches no stored one.
    const std::optional<std::string> account = Utf8ToAnsiExact(request.account);
    const std::optional<std::string> password = Utf8ToAnsiExact(request.password);
    if (!account || !password)
        return outcome;
    // This tells a wrong account (no error in any attempt) apart from a database failure.
    bool errorSeen = false;
    // A port another program listens on already is passed over at once,
    // rather than refused at the first attempt.
    ChooseTunnelPort(TunnelProcess());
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
            // A false return without a throw means the account or password did not match;
            // errorSeen stays unset, but the loop still retries.
            if (db.getUserByLogin(account->c_str(), password->c_str(), &user)) {
                outcome.code = kLoginSignedIn;
                outcome.user = user;
                // Cleared so that an error from an earlier attempt is not reported with a success.
                outcome.errorText.clear();
                return outcome;
            }
        } catch (const CMySQLError& error) {
            errorSeen = true;
            outcome.errorText = CutUtf8(AnsiToUtf8(error.message.c_str()), kMaxErrorText);
            outcome.errorCode = error.code;
        }
        // Cancellation is checked only between attempts, after the connection has answered or
        // failed.
        if (cancelled.load())
            break;
        NextTunnelPort();
        std::this_thread::sleep_for(kPauseAfterFailure);
    }
    // For example, if attempt 1 throws and attempt 2 finds no match, errorSeen is set, so the
    // outcome is kLoginDatabaseError with the text from attempt 1. A tunnel refusal is classed the
    // same way unless the sign-in was cancelled.
    if (!errorSeen)
        outcome.code = kLoginRefused;
    else
        outcome.code = cancelled.load() ? kLoginCancelled : kLoginDatabaseError;
    // Only a database error keeps its text; refused and cancelled outcomes carry none.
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
    // The sign-in is proposed with the profile's MySQL account before the check. It is then
    // adopted, with the user's id as its staff, or discarded.
    const SignInId signIn = ProposeSignIn(AccountOf(request.profile));
    const SignInScope scope(signIn);
    LoginOutcome outcome = CheckLogin(request, cancelled);
    if (outcome.code == kLoginSignedIn) {
        SetSignInStaff(signIn, outcome.user.userid);
        AdoptSignIn(signIn);
        outcome.signIn = signIn;
    } else
        DiscardSignIn(signIn);
    return outcome;
}

namespace {

// What becomes of a statement that could not be stopped on the server: the
// client being gone does not end it there.
constexpr wchar_t kMayStillWait[] =
    L"可能仍在服务器上等待锁，直到锁等待超时（超时即回滚），在此之前得到锁的仍可能完成";

// "<what><count> 项：<name>、<name>…"
std::string NamedPart(const wchar_t* what, const std::vector<std::string>& names)
{
    // For example, L"未执行 " with names a and b gives "未执行 2 项：a、b"; the names are appended
    // unconverted.
    std::string part = codepage::WideToAnsi(std::wstring(what) + std::to_wstring(names.size()) + L" 项：");
    for (size_t i = 0; i < names.size(); ++i)
        part += (i > 0 ? codepage::WideToAnsi(L"、") : std::string()) + names[i];
    return part;
}

} // namespace

std::string UnfinishedWorkLine(const UnfinishedWork& unfinished, SignInEnding ending)
{
    if (unfinished.Empty())
        return {};
    std::wstring line = ending == SignInEnding::kExit ? L"退出程序：本次登录的 " : L"切换登录：上一次登录的 ";
    std::string named;
    // With 1 refused and 2 interrupted, the line reads "3 项操作未完成（未执行 1 项：…；执行中被中断、未提交 2 项：…）".
    if (const size_t count = unfinished.refused.size() + unfinished.interrupted.size(); count > 0) {
        line += std::to_wstring(count) + L" 项操作未完成（";
        if (!unfinished.refused.empty())
            named += NamedPart(L"未执行 ", unfinished.refused);
        if (!unfinished.refused.empty() && !unfinished.interrupted.empty())
            named += codepage::WideToAnsi(L"；");
        if (!unfinished.interrupted.empty())
            named += NamedPart(L"执行中被中断、未提交 ", unfinished.interrupted);
        named += codepage::WideToAnsi(L"）");
    }
    std::string unstopped;
    // The "；" separator is added only when a named part precedes it.
    if (unfinished.unstopped > 0)
        unstopped = codepage::WideToAnsi((named.empty() ? L"" : L"；") + std::to_wstring(unfinished.unstopped) +
                                         L" 条语句因 SSH 隧道无响应未能在服务器上停止，" + kMayStillWait);
    return codepage::WideToAnsi(line) + named + unstopped;
}

std::string ForcedExitLine(std::chrono::seconds limit, int signal, const wchar_t* step, const WorkUnderWay& underWay)
{
    const std::wstring cause =
        signal == 0 ? L"未能在 " + std::to_wstring(limit.count()) + L" 秒内正常结束"
                    : L"结束过程中再次收到终止信号 " + codepage::AnsiToWide(std::string("SIG") + sigabbrev_np(signal));
    std::string line = codepage::WideToAnsi(L"退出程序：" + cause + L"，已强制退出（未完成的步骤：" + step);
    if (!underWay.named.empty())
        line += codepage::WideToAnsi(L"；") + NamedPart(L"仍在进行的操作 ", underWay.named);
    // Each category that has unsaved keyword results adds its own clause, with its count and name.
    for (const PendingResults::Count& results : underWay.results)
        line += codepage::WideToAnsi(L"；关键词结果 " + std::to_wstring(results.results) + L" 个未保存（分类“") +
                results.category + codepage::WideToAnsi(L"”）");
    if (underWay.statements > 0)
        line += codepage::WideToAnsi(L"；服务器上仍有 " + std::to_wstring(underWay.statements) + L" 条语句未停止，" +
                                     kMayStillWait);
    // This closes the parenthesis opened before the unfinished step.
    return line + codepage::WideToAnsi(L"）");
}
