#include "FetchPage.h"

using MYSTRING_QV::CMyString;

bool FetchPage(IHttpComponent& http, const char* url, CMyString& page,
               const std::function<void(const char* location)>& onRedirect)
{
    page.clear();
    bool fetched = http.Open(url, "GET", 0) && http.Send(0, 0);
    if (fetched && onRedirect) {
        const char* location = http.GetLocation();
        if (location && *location)
            onRedirect(location);
    }
    fetched = fetched && http.ReadText(&page);
    http.Close();
    return fetched;
}

CMyString RedirectTarget(IHttpComponent& http, const char* link)
{
    if (http.Open(link, "GET", 0))
        http.Send(0, 0);
    const char* location = http.GetLocation();
    CMyString target(location ? location : "");
    http.Close();
    return target;
}
