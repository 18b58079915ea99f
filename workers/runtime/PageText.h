#pragma once

#include "MyString.h"

#include <string>
#include <string_view>

// The text of a fetched page. A page is taken to be UTF-8 only when its head
// declares so in a meta element; any other page is in the program's code
// page.
bool DeclaresUtf8(std::string_view page);

MYSTRING_QV::CMyString PageAsAnsi(const MYSTRING_QV::CMyString& page);
std::string PageAsUtf8(const MYSTRING_QV::CMyString& page);
