/*
 * Runs whole-page HTTP fetches and reads redirect targets and answer state from an IHttpComponent,
 * closing the client after each use.
 */
#include "FetchPage.h"

using MYSTRING_QV::CMyString;

bool FetchPage(IHttpComponent& http, const char* url, CMyString& page,
               const std::function<void(const char* location)>& onRedirect, FetchFailure* failure)
{
    page.clear();
    FetchFailure failed = FetchFailure::None;
    if (!http.Open(url, "GET", 0))
        failed = FetchFailure::Connect;
    else if (!http.Send(0, 0))
        failed = FetchFailure::Answer;
    // The Location is read even after a failed Send, since an error answer can still redirect;
    // only a failed Open skips it.
    if (failed != FetchFailure::Connect && onRedirect) {
        const char* location = http.GetLocation();
        if (location && *location)
            onRedirect(location);
    }
    // The body is read only when Open and Send both worked.
    if (failed == FetchFailure::None && !http.ReadText(&page))
        failed = FetchFailure::Body;
    http.Close();
    if (failure)
        *failure = failed;
    return failed == FetchFailure::None;
}

CMyString RedirectTarget(IHttpComponent& http, const char* link, bool* answered)
{
    // Send's result is not checked; the headers are read either way.
    if (http.Open(link, "GET", 0))
        http.Send(0, 0);
    const char* location = http.GetLocation();
    CMyString target(location ? location : "");
    if (answered)
        *answered = GotAnswer(http);
    http.Close();
    return target;
}

bool GotAnswer(IHttpComponent& http, FetchFailure failure)
{
    const char* location = http.GetLocation();
    if (location && *location)
        return true;
    const int status = http.GetStatus();
    // A status of 0 or below means none came. A 404 counts as answered, and a 503 does not.
    return status > 0 && status < 500 && failure != FetchFailure::Body;
}
