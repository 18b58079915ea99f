#pragma once

#include "HttpComponent.h"
#include "MyString.h"

// What the URL engine's readers share about fetching Baidu pages.

// The Baidu result page of an ANSI query text: path "/s?wd=" and the URL
// encoding of the query's UTF-8 form. The host is VORN_BAIDU_HOST, or the
// engine's real host when that is unset.
MYSTRING_QV::CMyString BaiduQueryUrl(const MYSTRING_QV::CMyString& query);

// A page whose head declares UTF-8 is converted to the ANSI code page, the
// encoding every pattern of the engine reads.
void ToAnsiWhenUtf8(MYSTRING_QV::CMyString& page);

// Open, Send and ReadText of one GET into `page`; false when any of them
// fails. The client stays open.
bool FetchText(IHttpComponent& http, const char* url, MYSTRING_QV::CMyString& page);
