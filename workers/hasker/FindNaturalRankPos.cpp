/*
 * Finds the place of one URL among a result page's natural links. SetUrls keeps the first links in
 * page order and sizes the fetch records to match. Start normalises the target inside StartCheck,
 * and RunController starts the fetches and runs the fetch loop. Fetch handles one link: it marks
 * its record found when the link's redirect target equals the target. Settled tells when the
 * lowest matching place can no longer change, and GetMatchIndex reads the records in link order.
 */
#include "FindNaturalRankPos.h"

#include "FetchPage.h"
#include "RuntimeTiming.h"
#include "ThreadMessages.h"

#include <algorithm>
#include <iterator>
#include <new>

using MYSTRING_QV::CMyString;

namespace BAIDUSEARCH_QV {
namespace {

// Scheme and closing slash are added before two addresses are compared, so
// "h/a" equals "http://h/a/"; the comparison is byte for byte otherwise.
CMyString Normalised(const char* address)
{
    CMyString text(address);
    text.Trim();
    if (!text.starts_with("http://"))
        text = CMyString("http://") + text.c_str();
    if (!text.EndsWithSlash())
        text += '/';
    return text;
}

} // namespace

IFindNaturalRankPos* CreateFindNaturalRankPos() { return new (std::nothrow) CFindNaturalRankPos; }

// A stop before Start holds: the page reader may be stopped before it asks.
CFindNaturalRankPos::CFindNaturalRankPos()
    : CPageCheck({WM_PAGE_FETCH_DONE, WM_RANKPOS_WATCHDOG}, kParallelFetches, kAttempts, ScaledMs(RANKPOS_STALE_MS),
                 EarlyStop::Final)
{
}

void CFindNaturalRankPos::Release()
{
    EndCheck();
    delete this;
}

void CFindNaturalRankPos::SetUrls(const std::vector<CMyString>& links)
{
    // Only the first kMaxLinks links are kept, and the pool gets one record per kept link, so an
    // index means the same link in fetches_ and links_.
    links_.assign(links.begin(), links.begin() + std::min<std::ptrdiff_t>(std::ssize(links), kMaxLinks));
    fetches_.Reset(links_.size());
}

void CFindNaturalRankPos::Start(const char* url)
{
    StartCheck([this, url] { target_ = Normalised(url ? url : ""); });
}

void CFindNaturalRankPos::Wait() { WaitForCheck(); }

int CFindNaturalRankPos::GetMatchIndex()
{
    // Scanning from link 0 makes the lowest place win: records 2 and 5 both found give 3.
    for (int i = 0; i < fetches_.Count(); ++i)
        if (fetches_[i].found)
            return i + 1;
    return -1;
}

void CFindNaturalRankPos::Stop() { StopCheck(); }

void CFindNaturalRankPos::RunController()
{
    // EndCheckLoop runs whether or not fetching could start.
    if (StartFetching())
        RunFetchLoop();
    EndCheckLoop();
}

void CFindNaturalRankPos::Fetch(int index)
{
    CPageFetchPool::Record& record = fetches_[index];
    const CMyString location = RedirectTarget(*record.http, links_[static_cast<std::size_t>(index)].c_str());
    // A link with an empty redirect target is still marked done below, but never found.
    if (!location.empty() && Normalised(location.c_str()) == target_)
        record.found = 1;
    record.done = 1;
}

bool CFindNaturalRankPos::Settled(int index)
{
    // Example: a match at index 3 settles only once records 0 to 2 are done, since an earlier link
    // could still match and give a lower place.
    if (!fetches_[index].found)
        return false;
    for (int i = 0; i < index; ++i)
        if (!fetches_[i].done)
            return false;
    return true;
}

} // namespace BAIDUSEARCH_QV
