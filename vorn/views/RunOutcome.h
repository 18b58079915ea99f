#pragma once

#include <string>
#include <vector>

// How a keyword run ended and what it checked, as the monitor tells it at
// the run's end. Texts in the program's code page.
struct RunOutcome {
    enum class Ending {
        Finished,    // every keyword checked or given up
        Stopped,     // the user stopped it
        Unreachable  // the search engine could not be reached: the rest was not tried
    };

    Ending ending = Ending::Finished;
    int checked = 0;
    // The run's keywords that were not checked: given up, or never finished.
    std::vector<int> unchecked;
    // Of them, given up after their last attempt, and the last one's reason.
    int failed = 0;
    std::string reason;
};

// The line for the log pane and file, e.g. "任务完成：已查询 1,980 个，未能查询 20
// 个（无法连接百度：连接失败）".
std::string RunEndLine(const RunOutcome& outcome);
// The box that tells an unreachable search engine, named after the reason.
std::wstring UnreachableNotice(const RunOutcome& outcome);
// 1980 as "1,980", whatever the locale.
std::wstring GroupedCount(long long count);
