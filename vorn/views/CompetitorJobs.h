#pragma once

#include "MessageLayer.h"
#include "SerialWorker.h"
#include "SessionConnection.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

// The main frame's competitor loads, off the UI thread: the domain
// statistics of list 336 and the rows of the domain chosen in it. A request
// carries its inputs as values and the handle of the window to answer; the
// answer is a posted payload, so nothing here touches a window. A loader
// whose answer finds no window (the view was closed) goes on serving the
// next request.
//
// Requests name the session (sign-in) they belong to: a connection made for
// one session is closed before a load of another, so a new sign-in never
// reads through the last one's account.
class CompetitorJobs {
public:
    CompetitorJobs();
    // Close().
    ~CompetitorJobs();
    CompetitorJobs(const CompetitorJobs&) = delete;
    CompetitorJobs& operator=(const CompetitorJobs&) = delete;

    // Counts natural (rankposition 0) or promotion rankings per domain and
    // posts WM_DOMAIN_STATS_LOADED to `answer`: wParam 1 loaded, 0 failed
    // (no counts then), lParam the session, payload the
    // std::vector<DomainCount>, most rankings first. False, and nothing
    // started, while a count runs.
    bool LoadDomainCounts(bool natural, HWND answer, int session);
    bool CountingDomains() const { return counting_; }

    // Loads the domain's natural or promotion rankings and posts
    // WM_COMPETITOR_ROWS_LOADED to `view`: wParam 1 natural, 0 promotion,
    // payload the std::vector<CompetitorRow>. A failed load posts nothing.
    // Requests made while a load runs are served once, with the last one.
    void LoadDomainRows(std::string domain, bool natural, HWND view, int session);

    // Ends both threads, dropping requests not begun; waits for a load in
    // progress. Safe to call twice.
    void Close();

private:
    struct RowsRequest {
        std::string domain;
        bool natural = true;
        HWND view = kNoWindow;
        int session = 0;
    };

    void CountDomains(bool natural, HWND answer, int session);
    void ServeRowsRequest();

    std::atomic<bool> counting_{false};
    SessionConnection countConnection_;  // used on counter_ only
    SerialWorker counter_;

    std::mutex pendingLock_;
    std::optional<RowsRequest> pendingRows_;
    SessionConnection rowsConnection_;  // used on rowLoader_ only
    SerialWorker rowLoader_;
};
