#include "Session.h"

#include <atomic>
#include <mutex>

using MYSTRING_QV::CMyString;

namespace {

std::atomic<unsigned short> g_tunnelPort{9999};
std::atomic<int> g_currentProjectId{1};

// The texts change once per sign-in but are read from worker threads.
struct SessionTexts {
    std::mutex lock;
    CMyString user;
    CMyString password;
    CMyString database;
    std::wstring groupId;
};

SessionTexts& Texts()
{
    static SessionTexts texts;
    return texts;
}

} // namespace

unsigned short GetTunnelPort() { return g_tunnelPort.load(); }

int NextTunnelPort()
{
    unsigned short port = g_tunnelPort.load();
    while (!g_tunnelPort.compare_exchange_weak(port, static_cast<unsigned short>(port + 8))) {
    }
    return static_cast<unsigned short>(port + 8);
}

void SetDbAccount(const char* user, const char* password, const char* database)
{
    SessionTexts& t = Texts();
    std::lock_guard guard(t.lock);
    t.user = user ? user : "";
    t.password = password ? password : "";
    t.database = database ? database : "";
}

void GetDbAccount(CMyString* user, CMyString* password, CMyString* database)
{
    SessionTexts& t = Texts();
    std::lock_guard guard(t.lock);
    if (user)
        *user = t.user;
    if (password)
        *password = t.password;
    if (database)
        *database = t.database;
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
