#pragma once

#include "KeywordModel.h"
#include "PendingResults.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

class IEnumPtr;

// A keyword's result as read from the engine, kept until MySQL has taken it.
struct UnstoredResult {
    struct UrlsReleaser {
        void operator()(IEnumPtr* rows) const;
    };

    int wordid = 0;
    int generation = 0;
    std::string name;  // program code page
    KeywordSummary summary;
    std::unique_ptr<IEnumPtr, UrlsReleaser> urls;  // null when the check found no result link
};

// The results waiting to be stored, oldest first. A keyword waits once: a
// later result of it replaces the one waiting, in its place, so storing the
// backlog writes each keyword once, with its newest values.
class ResultBacklog {
public:
    void Add(UnstoredResult result);
    bool Empty() const { return waiting_.empty(); }
    size_t Size() const { return waiting_.size(); }
    UnstoredResult& Front() { return waiting_.front(); }
    void PopFront();
    void Clear();
    // The waiting keywords' names, oldest first, joined by "、".
    std::string Names() const;

    // The backlog's count with the results still queued for it, readable
    // from any thread.
    PendingResults& Pending() { return pending_; }

private:
    std::deque<UnstoredResult> waiting_;
    PendingResults pending_;
};
