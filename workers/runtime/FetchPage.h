#pragma once

#include "HttpComponent.h"
#include "MyString.h"

#include <functional>

// A page fetched whole: Open, Send and ReadText in turn, then Close whatever
// happened. True when all three worked. `onRedirect` hears the redirect
// target, when there was one, before the body is read.
bool FetchPage(IHttpComponent& http, const char* url, MYSTRING_QV::CMyString& page,
               const std::function<void(const char* location)>& onRedirect = {});

// Where `link` leads: the last target of its redirects, read from the answer
// headers alone, also when that target cannot be fetched itself; empty when
// the link does not redirect or cannot be reached. The body is never read;
// the client is closed afterwards.
MYSTRING_QV::CMyString RedirectTarget(IHttpComponent& http, const char* link);
