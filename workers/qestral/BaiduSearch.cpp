/*
 * Fetches the Baidu result page of one keyword and hands out what CBaiduResultPage reads from it.
 * Search builds the query URL, fetches it through the owned HTTP component into page_ and passes
 * it through PageAsAnsi; Parse feeds page_ to results_, which every getter and search then reads.
 * Stop may set stopped_ from another thread, and each step checks it first, so after a stop every
 * call gives its failure result.
 */
#include "BaiduSearch.h"

#include "FetchPage.h"
#include "PageText.h"
#include "SearchHosts.h"

#include <new>

using MYSTRING_QV::CMyString;

namespace BAIDUSEARCH_QV {

IBaiduSearch* CreateBaiduSearch() { return new (std::nothrow) CBaiduSearch; }

// http_ may be null when no component is made; Search then fails, and Stop and the destructor skip
// it.
CBaiduSearch::CBaiduSearch() : http_(CreateHttpComponent()) {}

CBaiduSearch::~CBaiduSearch()
{
    if (http_)
        http_->Release();
}

void CBaiduSearch::Release() { delete this; }

// Abort rather than close: it holds for a fetch that has not reached its
// connect yet, so a stop is never lost.
void CBaiduSearch::Stop()
{
    stopped_ = true;
    if (http_)
        http_->Abort();
}

bool CBaiduSearch::Search(const char* keyword)
{
    const CMyString url = BaiduQueryUrl(keyword);
    // Cleared before the stop check, so a stopped search reports no fetch failure.
    failure_ = FetchFailure::None;
    if (stopped_ || !http_)
        return false;
    if (!FetchPage(*http_, url.c_str(), page_, {}, &failure_))
        return false;
    page_ = PageAsAnsi(page_);
    return true;
}

bool CBaiduSearch::Parse()
{
    if (stopped_)
        return false;
    results_.Parse(page_);
    return results_.IsResultPage();
}

bool CBaiduSearch::Hand(std::vector<CMyString>* out, std::vector<CMyString> values) const
{
    if (stopped_ || !out)
        return false;
    *out = std::move(values);
    return true;
}

bool CBaiduSearch::GetNaturalLinks(std::vector<CMyString>* out) { return Hand(out, results_.NaturalLinks()); }
bool CBaiduSearch::GetPromotionLinks1(std::vector<CMyString>* out) { return Hand(out, results_.PromotionLinks1()); }
bool CBaiduSearch::GetPromotionLinks2(std::vector<CMyString>* out) { return Hand(out, results_.PromotionLinks2()); }
bool CBaiduSearch::GetPromotionLinks3(std::vector<CMyString>* out) { return Hand(out, results_.PromotionLinks3()); }
bool CBaiduSearch::GetNaturalDates(std::vector<CMyString>* out) { return Hand(out, results_.NaturalDates()); }

int CBaiduSearch::FindNaturalPosition(const char* domain)
{
    return stopped_ ? -1 : results_.FindNaturalPosition(domain);
}

int CBaiduSearch::FindPromotionPosition(const char* domain, int* side)
{
    // Side is set to -1 here too, the same as results_ gives when no line matches.
    if (stopped_) {
        if (side)
            *side = -1;
        return -1;
    }
    return results_.FindPromotionPosition(domain, side);
}

} // namespace BAIDUSEARCH_QV
