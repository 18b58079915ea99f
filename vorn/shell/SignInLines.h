#pragma once

#include <string>

// The log's lines on sign-ins, in the program's code page: who signed in to
// which group, the end of that session, and a sign-in that failed. A failure
// names its reason by category only: a server's error text may quote the
// account or a statement, and a password never reaches the log.
std::string SignedInLine(const std::wstring& user, const std::wstring& groupId);
std::string SignInEndedLine(const std::wstring& user, const std::wstring& groupId);
std::string SignInFailedLine(const std::wstring& user, const std::wstring& groupId, const std::wstring& reason);
