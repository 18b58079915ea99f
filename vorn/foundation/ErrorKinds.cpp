/*
 * Turns a database or tunnel error code into what a box tells the user. ErrorKindSentence looks
 * the code up in one table, then falls back to a general sentence for the client's range or the
 * server's range. ErrorReasonText puts that sentence above the server's text. RightsGoneText and
 * ReasonLeadsBox serve refusals whose reason must lead the message.
 */
#include "ErrorKinds.h"

#include "MySql.h"

#include <errmsg.h>
#include <mysqld_error.h>

namespace {

struct ErrorKind {
    int code;
    const wchar_t* sentence;
};

constexpr wchar_t kNoConnection[] = L"无法连接数据库，或与数据库的连接已中断、超时（请检查网络后重试）。";
constexpr wchar_t kTunnelRefused[] = L"SSH 隧道拒绝了这次连接。";
constexpr wchar_t kRightsGone[] = L"您的账户已被删除或已不再是管理员";
constexpr wchar_t kSignInAgain[] = L"请重新登录。";

// The one table: every code a box explains in words of its own.
constexpr ErrorKind kKinds[] = {
    {CR_CONNECTION_ERROR, kNoConnection},  // 2002
    {CR_CONN_HOST_ERROR, kNoConnection},   // 2003
    {CR_SERVER_GONE_ERROR, kNoConnection}, // 2006
    {CR_SERVER_LOST, kNoConnection},       // 2013
    {kTunnelClosedError, kNoConnection},
    {kTunnelRefusedError, kTunnelRefused},
    {kRightsGoneError, L"您的账户已被删除或已不再是管理员，请重新登录。"},
    {ER_ACCESS_DENIED_ERROR, L"数据库拒绝了登录（数据库账号或密码不对）。"},           // 1045
    {ER_CON_COUNT_ERROR, L"数据库的连接数已满，请稍后再试。"},                          // 1040
    {ER_LOCK_WAIT_TIMEOUT, L"等待其他用户的操作释放数据超时，请稍后再试。"},            // 1205
    {ER_LOCK_DEADLOCK, L"与其他用户同时进行的操作冲突（死锁），请再试一次。"},          // 1213
    {ER_DUP_ENTRY, L"数据库中已有相同的记录。"},                                       // 1062
    {ER_NO_SUCH_TABLE, L"数据库中缺少所需的表或列，数据库结构与本程序的版本不符。"},   // 1146
    {ER_BAD_FIELD_ERROR, L"数据库中缺少所需的表或列，数据库结构与本程序的版本不符。"}, // 1054
};

// Codes of neither list: the server's (1000 up) and the client's (2000 to
// 2999) own.
constexpr wchar_t kServerRefused[] = L"数据库拒绝执行该操作。";
constexpr wchar_t kClientFailed[] = L"与数据库通信时出错。";

} // namespace

std::wstring ErrorKindSentence(int code)
{
    // The table is searched first, so a listed client code such as CR_SERVER_LOST gets its own
    // sentence rather than the general client one.
    for (const ErrorKind& kind : kKinds)
        if (kind.code == code)
            return kind.sentence;
    if (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR)
        return kClientFailed;
    // Code 0, and codes from kRecordGoneError up that are outside the client range, fall through
    // to the empty sentence.
    if (code >= 1000 && code < kRecordGoneError)
        return kServerRefused;
    return {};
}

std::wstring ErrorReasonText(int code, const std::wstring& text)
{
    const std::wstring sentence = ErrorKindSentence(code);
    // Joins with a line break only when both parts exist: code 1062 with a server text gives the
    // duplicate sentence, then that text on the next line.
    return sentence.empty() ? text : text.empty() ? sentence : sentence + L"\n" + text;
}

std::wstring RightsGoneText(const std::wstring& what)
{
    return std::wstring(kRightsGone) + L"，无法保存“" + what + L"”，" + kSignInAgain;
}

bool ReasonLeadsBox(int code)
{
    return code == kRecordGoneError || code == kLastAdministratorError || code == ER_LOCK_WAIT_TIMEOUT ||
           code == ER_LOCK_DEADLOCK;
}
