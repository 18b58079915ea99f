#pragma once

#include "MyString.h"

// The library's own texts are written here in UTF-8 and handed out in the
// program's code page.
inline MYSTRING_QV::CMyString AnsiText(const char* utf8) { return MYSTRING_QV::CMyString::Utf8ToAnsi(utf8); }
