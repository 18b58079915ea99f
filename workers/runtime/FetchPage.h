#pragma once

#include "HttpComponent.h"
#include "MyString.h"

#include <functional>

// Which step of a fetch failed: the connection, the answer (an error
// status, or none before the connection ended), or the body.
enum class FetchFailure { None, Connect, Answer, Body };

// A page fetched whole: Open, Send and ReadText in turn, then Close whatever
// happened. True when all three worked; otherwise `failure`, when given,
// names the step that failed. `onRedirect` hears the redirect target, when
// there was one, before the body is read, also when the target itself
// cannot be fetched.
bool FetchPage(IHttpComponent& http, const char* url, MYSTRING_QV::CMyString& page,
               const std::function<void(const char* location)>& onRedirect = {},
               FetchFailure* failure = nullptr);

// Where `link` leads: the last target of its redirects, read from the answer
// headers alone, also when that target cannot be fetched itself; empty when
// the link does not redirect or cannot be reached. The body is never read;
// the client is closed afterwards. `answered`, when given, tells whether the
// link got an answer (GotAnswer).
MYSTRING_QV::CMyString RedirectTarget(IHttpComponent& http, const char* link, bool* answered = nullptr);

// Whether the server answered the last request of `http`: it redirected, or
// its status was no server error. No connection, a time-out, a 5xx and an
// answer cut short are no answer; `failure` is how a fetch of the whole page
// ended, so that a body cut short counts as none.
bool GotAnswer(IHttpComponent& http, FetchFailure failure = FetchFailure::None);
