#pragma once

#include "FailureNotice.h"
#include "MessageLayer.h"
#include "SerialWorker.h"
#include "SessionConnection.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class LogLineQueue;

// The main frame's competitor loads, off the UI thread: the domain
// statistics of list 336 and the rows of the domain chosen in it. A request
// carries its inputs as values and the handle of the window to answer; the
// answer is a posted payload, so nothing here touches a window. A load that
// fails answers with the Failure (FailureNotice.h), which is also logged.
// A loader whose answer finds no window (the view was closed) goes on
// serving the next request.
//
// Requests name the session (sign-in) they belong to: a connection made for
// one session is closed before a load of another, so a new sign-in never
// reads through the last one's account.
class CompetitorJobs {
public:
    // Failures go to `log`, and `mainFrame` is told of the lines.
    CompetitorJobs(LogLineQueue& log, HWND mainFrame);
    // Close().
    ~CompetitorJobs();
    CompetitorJobs(const CompetitorJobs&) = delete;
    CompetitorJobs& operator=(const CompetitorJobs&) = delete;

    // Counts natural (rankposition 0) or promotion rankings per domain and
    // posts WM_DOMAIN_STATS_LOADED to `answer`: wParam 1 loaded, 0 failed,
    // lParam the session, payload the std::vector<DomainCount>, most
    // rankings first, or the Failure. False, and nothing started, while a
    // count runs.
    bool LoadDomainCounts(bool natural, HWND answer, int session);
    bool CountingDomains() const { return counting_; }

    // Loads the domain's natural or promotion rankings and posts
    // WM_COMPETITOR_ROWS_LOADED to `view`: wParam 1 natural, 0 promotion,
    // lParam `request`, payload the std::vector<CompetitorRow>, or the
    // Failure. Requests made while a load runs are served once, with the
    // last one.
    void LoadDomainRows(std::string domain, bool natural, HWND view, int session, int request);

    // Ends both threads, dropping requests not begun; waits for a load in
    // progress. Safe to call twice.
    void Close();

private:
    struct RowsRequest {
        std::string domain;
        bool natural = true;
        HWND view = kNoWindow;
        int session = 0;
        int request = 0;
    };

    void CountDomains(bool natural, HWND answer, int session);
    void ServeRowsRequest();
    // Runs a load, which returns false or throws when it fails; its
    // failure, logged, or none.
    std::optional<Failure> Attempt(std::wstring what, const std::function<bool()>& load);

    LogLineQueue& log_;
    HWND mainFrame_;

    std::atomic<bool> counting_{false};
    SessionConnection countConnection_;  // used on counter_ only
    SerialWorker counter_;

    std::mutex pendingLock_;
    std::optional<RowsRequest> pendingRows_;
    SessionConnection rowsConnection_;  // used on rowLoader_ only
    SerialWorker rowLoader_;
};
