#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// A monitor's keyword results on their way to the database: queued for its
// store, or waiting there for MySQL to take them. Readable from any thread,
// so that an exit cut short can name the results it loses.
class PendingResults {
public:
    PendingResults();  // counted from here until destroyed
    ~PendingResults();
    PendingResults(const PendingResults&) = delete;
    PendingResults& operator=(const PendingResults&) = delete;

    void SetCategory(std::string name);  // in the program's code page
    void Queued() { ++queued_; }         // a result is handed to the store
    void Taken() { --queued_; }          // the store takes it from its queue
    void SetWaiting(std::size_t count) { waiting_ = count; }

    // The results still to store, per category, in the program's code page.
    struct Count {
        std::string category;
        std::size_t results = 0;
    };
    static std::vector<Count> StillToStore();

private:
    std::atomic<std::size_t> queued_{0};
    std::atomic<std::size_t> waiting_{0};
    std::string category_;  // under the registry's lock
};
