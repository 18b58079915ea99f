#include "CompetitorJobs.h"

#include "Messages.h"
#include "MySql.h"

#include <vector>

CompetitorJobs::CompetitorJobs()
{
    counter_.Start();
    rowLoader_.Start();
}

CompetitorJobs::~CompetitorJobs()
{
    Close();
}

bool CompetitorJobs::LoadDomainCounts(bool natural, HWND answer, int session)
{
    if (counting_.exchange(true))
        return false;
    if (counter_.Post([this, natural, answer, session] { CountDomains(natural, answer, session); }))
        return true;
    counting_ = false;
    return false;
}

// The run ends before its answer goes out, so the answer's receiver may
// start the next one at once.
void CompetitorJobs::CountDomains(bool natural, HWND answer, int session)
{
    std::vector<DomainCount> counts;
    bool loaded = false;
    try {
        loaded = countConnection_.For(session).getDomainCounts(natural, counts);
    } catch (const CMySQLError&) {
    }
    if (!loaded)
        counts.clear();
    counting_ = false;
    PostMessage(answer, WM_DOMAIN_STATS_LOADED, loaded ? 1 : 0, LPARAM(session), MakePayload(std::move(counts)));
}

// Only an idle loader gets a task; a busy one finds the latest request in
// place when it comes to it.
void CompetitorJobs::LoadDomainRows(std::string domain, bool natural, HWND view, int session)
{
    bool idle = false;
    {
        std::lock_guard lock(pendingLock_);
        idle = !pendingRows_;
        pendingRows_ = RowsRequest{std::move(domain), natural, view, session};
    }
    if (idle)
        rowLoader_.Post([this] { ServeRowsRequest(); });
}

void CompetitorJobs::ServeRowsRequest()
{
    RowsRequest request;
    {
        std::lock_guard lock(pendingLock_);
        if (!pendingRows_)
            return;
        request = std::move(*pendingRows_);
        pendingRows_.reset();
    }
    std::vector<CompetitorRow> rows;
    try {
        if (!rowsConnection_.For(request.session).getDomainRows(request.domain.c_str(), request.natural, rows))
            return;
    } catch (const CMySQLError&) {
        return;
    }
    PostMessage(request.view, WM_COMPETITOR_ROWS_LOADED, request.natural ? 1 : 0, 0, MakePayload(std::move(rows)));
}

void CompetitorJobs::Close()
{
    counter_.Join(SerialWorker::kDropBacklog);
    rowLoader_.Join(SerialWorker::kDropBacklog);
}
