#pragma once

#include "DataRecords.h"
#include "MessageLayer.h"
#include "WorkerThread.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FrameWrites;

// The database work of the rule list, each request with a copy of its values,
// answered to the dialog's handle; requests may overlap. The load runs on a
// thread of its own and answers wParam 1 with its payload, or 0 when MySQL
// failed; it goes at once: a load still waiting on the database is joined on
// the closer thread, and its answer finds no dialog. The changes are writes
// of the frame's (FrameWrites), named by the rule, whose answer carries the
// payload below or the write's Failure.
//
//   WM_DLG_RESULT   load     std::vector<RuleRecord>
//   WM_DLG_RESULT2  insert   RuleRecord, with the new ruleid
//   WM_DLG_RESULT3  delete   RuleRecord (the ruleid deleted)
//   WM_DLG_RESULT4  update   RuleRecord as stored
// Texts in the program's code page.
class RuleJobs {
public:
    explicit RuleJobs(FrameWrites& writes) : writes_(writes) {}
    ~RuleJobs();
    RuleJobs(const RuleJobs&) = delete;
    RuleJobs& operator=(const RuleJobs&) = delete;

    bool Load(HWND dialog);
    bool Insert(HWND dialog, RuleRecord rule);
    bool Delete(HWND dialog, RuleRecord rule);
    // `shownName`: the rule's name as the list showed it.
    bool Update(HWND dialog, RuleRecord rule, const std::string& shownName);

private:
    bool Start(std::function<void()> task);

    FrameWrites& writes_;
    std::vector<std::unique_ptr<CWorkerThread>> threads_;
};
