/*
 * Holds the session's process-wide values. The tunnel port and project id are atomics, and the
 * group id is guarded by a mutex. The database account is not stored here: it is handed to the
 * sign-in registry and read back from it.
 */
#include "Session.h"

#include "MySql.h"
#include "SignIn.h"

#include <atomic>
#include <mutex>

using MYSTRING_QV::CMyString;

namespace {

std::atomic<unsigned short> g_tunnelPort{9999};
std::atomic<int> g_currentProjectId{1};

// The group id changes once per sign-in but is read from worker threads.
struct SessionTexts {
    std::mutex lock;
    std::wstring groupId;
};

SessionTexts& Texts()
{
    // A function-local static is built on first use, whichever thread asks first.
    static SessionTexts texts;
    return texts;
}

} // namespace

unsigned short GetTunnelPort() { return g_tunnelPort.load(); }

int NextTunnelPort()
{
    unsigned short port = g_tunnelPort.load();
    // On a failed exchange, `port` is reloaded and the loop retries, so racing callers each add
    // exactly 8: 9999 becomes 10007.
    while (!g_tunnelPort.compare_exchange_weak(port, static_cast<unsigned short>(port + 8))) {
    }
    // Returns the value this call stored, truncated to 16 bits like the stored one: 65535 gives 7.
    return static_cast<unsigned short>(port + 8);
}

void SetDbAccount(const char* user, const char* password, const char* database)
{
    // Null arguments become empty strings. The sign-in is proposed and adopted at once, which ends
    // any other current one.
    AdoptSignIn(ProposeSignIn({user ? user : "", password ? password : "", database ? database : ""}));
}

void GetDbAccount(CMyString* user, CMyString* password, CMyString* database)
{
    DbAccount account;
    try {
        // The admission throws for an ended sign-in, and `account` then stays empty. For kNoSignIn
        // it returns without an account, which also gives empty values.
        account = SignInAdmission(CurrentSignIn()).Account();
    } catch (const CMySQLError&) {
        // An ended sign-in has no account any more.
    }
    if (user)
        *user = account.user;
    if (password)
        *password = account.password;
    if (database)
        *database = account.database;
}

void SetCurrentProjectId(int id) { g_currentProjectId.store(id); }

int GetCurrentProjectId() { return g_currentProjectId.load(); }

void SetSessionGroupId(const std::wstring& groupId)
{
    SessionTexts& t = Texts();
    std::lock_guard guard(t.lock);
    t.groupId = groupId;
}

std::wstring GetSessionGroupId()
{
    SessionTexts& t = Texts();
    std::lock_guard guard(t.lock);
    return t.groupId;
}
