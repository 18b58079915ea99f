/*
 * Runs the competitor database loads on two serial workers and answers only by posting payloads to
 * window handles. Domain counts run one at a time under the counting_ flag, which CountDomains
 * clears before posting. Row loads collapse into one pending request under pendingLock_, so a
 * queued task serves whichever request is newest when it starts. Both paths go through Attempt,
 * which turns a false result or a MySQL error into a logged Failure, and PostLoad, which sends
 * that failure in place of the data.
 */
#include "CompetitorJobs.h"

#include "CodePage.h"
#include "Messages.h"
#include "MySql.h"

#include <vector>

namespace {

// The loaded payload, or the failure in its place.
template <class Loaded>
void PostLoad(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam, std::optional<Failure> failure,
              Loaded loaded)
{
    // Both outcomes use the same message id; the receiver tells them apart by the payload's type.
    if (failure)
        PostMessage(window, message, wParam, lParam, MakePayload(std::move(*failure)));
    else
        PostMessage(window, message, wParam, lParam, MakePayload(std::move(loaded)));
}

} // namespace

CompetitorJobs::CompetitorJobs(LogLineQueue& log, HWND mainFrame) : log_(log), mainFrame_(mainFrame)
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
    // exchange returns the old value, so a call made while a count is queued or running returns
    // false; a Post that fails puts the flag back.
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
    std::optional<Failure> failure =
        Attempt(L"加载平台列表", [&] { return countConnection_.For(session).getDomainCounts(natural, counts); });
    counting_ = false;
    PostLoad(answer, WM_DOMAIN_STATS_LOADED, failure ? 0 : 1, LPARAM(session), std::move(failure), std::move(counts));
}

// Only an idle loader gets a task; a busy one finds the latest request in
// place when it comes to it.
void CompetitorJobs::LoadDomainRows(std::string domain, bool natural, HWND view, int session, int request)
{
    // Example: request A posts a task, which takes A and starts loading; B finds the slot empty
    // and posts a second task; C, made before that task runs, replaces B, so B is never loaded.
    bool idle = false;
    {
        std::lock_guard lock(pendingLock_);
        idle = !pendingRows_;
        pendingRows_ = RowsRequest{std::move(domain), natural, view, session, request};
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
        // The request is moved out under the lock and loaded outside it, so new requests are not
        // blocked by the database.
        request = std::move(*pendingRows_);
        pendingRows_.reset();
    }
    std::vector<CompetitorRow> rows;
    std::optional<Failure> failure =
        Attempt(L"加载“" + codepage::AnsiToWide(request.domain) + L"”的推广关键词", [&] {
            return rowsConnection_.For(request.session).getDomainRows(request.domain.c_str(), request.natural, rows);
        });
    PostLoad(request.view, WM_COMPETITOR_ROWS_LOADED, request.natural ? 1 : 0, LPARAM(request.request),
             std::move(failure), std::move(rows));
}

std::optional<Failure> CompetitorJobs::Attempt(std::wstring what, const std::function<bool()>& load)
{
    std::string reason;
    int code = 0;
    try {
        if (load())
            return std::nullopt;
        reason = codepage::WideToAnsi(L"未知错误");
    } catch (const CMySQLError& e) {
        reason = e.message;
        code = e.code;
    }
    Failure failure{std::move(what), std::move(reason), code};
    LogFailure(log_, mainFrame_, failure);
    return failure;
}

void CompetitorJobs::Close()
{
    counter_.Join(SerialWorker::kDropBacklog);
    rowLoader_.Join(SerialWorker::kDropBacklog);
}
