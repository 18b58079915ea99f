/*
 * Builds the check's one fingerprint matcher through CPageCheck::StartCheck; then, for each fetch
 * record, reads the page, turns it into UTF-8 and matches it, looking at Stopped between the
 * steps.
 */
#include "FingerprintCheck.h"

#include "FetchPage.h"
#include "PageText.h"

bool CFingerprintCheck::StartCheck(const std::vector<MYSTRING_QV::CMyString>& fingerprints)
{
    return CPageCheck::StartCheck([&] { matcher_ = std::make_unique<const CFingerprintMatcher>(fingerprints); });
}

void CFingerprintCheck::SearchPage(int index, const char* url, const std::function<void(const char* location)>& onRedirect)
{
    CPageFetchPool::Record& record = fetches_[index];
    if (Stopped())
        return;
    MYSTRING_QV::CMyString page;
    FetchFailure failure = FetchFailure::None;
    const bool fetched = FetchPage(*record.http, url, page, onRedirect, &failure);
    // This is set before the fetch result is checked, so a fetch that got an answer but no usable
    // page still counts as answered.
    if (GotAnswer(*record.http, failure))
        record.answered = 1;
    if (!fetched || Stopped())
        return;
    const std::string utf8Page = PageAsUtf8(page);
    if (Stopped())
        return;
    record.found = matcher_->Matches(utf8Page) ? 1 : 0;
    record.done = 1;
}
