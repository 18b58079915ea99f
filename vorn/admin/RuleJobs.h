#pragma once

#include "DataRecords.h"
#include "MessageLayer.h"
#include "WorkerThread.h"

#include <functional>
#include <memory>
#include <vector>

// The database work of the rule list: each request runs on a thread of its
// own with a copy of its values and posts its answer to the dialog's handle,
// wParam 1 with the payload below, or 0 when MySQL failed. Requests may
// overlap. The jobs go at once: a thread still waiting on the database
// is joined on the closer thread, and its answer finds no dialog.
//
//   WM_DLG_RESULT   load     std::vector<RuleRecord>
//   WM_DLG_RESULT2  insert   RuleRecord, with the new ruleid
//   WM_DLG_RESULT3  delete   RuleRecord (the ruleid deleted)
//   WM_DLG_RESULT4  update   RuleRecord as stored
// Texts in the program's code page.
class RuleJobs {
public:
    RuleJobs() = default;
    ~RuleJobs();
    RuleJobs(const RuleJobs&) = delete;
    RuleJobs& operator=(const RuleJobs&) = delete;

    bool Load(HWND dialog);
    bool Insert(HWND dialog, RuleRecord rule);
    bool Delete(HWND dialog, RuleRecord rule);
    bool Update(HWND dialog, RuleRecord rule);

private:
    bool Start(std::function<void()> task);

    std::vector<std::unique_ptr<CWorkerThread>> threads_;
};
