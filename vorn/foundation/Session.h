#pragma once

#include "MyString.h"

#include <string>

// The session's process-wide values: the local end of the SSH tunnel, the
// organisation's MySQL account, the current project and the group id of the
// saved account picked at sign-in. Any thread may read them.

// The local tunnel port: 9999 at start, 8 more after every failed sign-in
// attempt (a 16-bit value, so it wraps at 65536).
unsigned short GetTunnelPort();
int NextTunnelPort();

// Signs in with this account at once: the sign-in before it ends without
// waiting for its work. The sign-in dialog goes the longer way (SignIn.h).
void SetDbAccount(const char* user, const char* password, const char* database);
// The account of the calling thread's sign-in; empty ones when it has none.
void GetDbAccount(MYSTRING_QV::CMyString* user, MYSTRING_QV::CMyString* password,
                  MYSTRING_QV::CMyString* database);

// 1 until the main frame sets it.
void SetCurrentProjectId(int id);
int GetCurrentProjectId();

void SetSessionGroupId(const std::wstring& groupId);
std::wstring GetSessionGroupId();
