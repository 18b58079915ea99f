#pragma once

#include "MyString.h"

#include <string>

// The search engines' host names: VORN_BAIDU_HOST and VORN_SO360_HOST when
// set, else the engines' own.
std::string BaiduHost();
std::string So360Host();

// The Baidu result page of a query in the program's code page: path "/s?wd="
// and the URL encoding of the query's UTF-8 form.
MYSTRING_QV::CMyString BaiduQueryUrl(const MYSTRING_QV::CMyString& query);
