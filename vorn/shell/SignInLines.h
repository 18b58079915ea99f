#pragma once

#include <string>

// The log's lines on sign-ins: who signed in to which group and the end of
// that session (in the program's code page), and a sign-in that failed
// (wide: a saved account's name may hold what GBK lacks). A failure
// names its reason by category only: a server's error text may quote the
// account or a statement, and a password never reaches the log.
std::string SignedInLine(const std::wstring& user, const std::wstring& groupId);
std::string SignInEndedLine(const std::wstring& user, const std::wstring& groupId);
std::wstring SignInFailedLine(const std::wstring& user, const std::wstring& groupId, const std::wstring& reason);
