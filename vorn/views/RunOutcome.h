#pragma once

#include <string>
#include <vector>

// How a keyword run ended and what it checked, as the monitor tells it at
// the run's end. Texts in the program's code page.
//
// Two words for a keyword the run did not check, in the log, the list and
// the export alike: 未能检测 for one it tried and gave up on, 未查询 for one
// it did not reach (or broke off when it stopped).
struct RunOutcome {
    enum class Ending {
        Finished,    // every keyword checked or given up
        Stopped,     // the user stopped it, or closed its monitor
        Unreachable  // the search engine could not be reached: the rest was not tried
    };

    Ending ending = Ending::Finished;
    int checked = 0;
    // Given up after their last attempt, and the last one's reason.
    std::vector<int> failed;
    std::string reason;
    // Not checked and not given up.
    std::vector<int> unreached;
    // Checked, but not stored: the signed-in account may no longer write them.
    int refused = 0;
};

// The line for the log pane and file, e.g. "任务完成：已查询 1,980 个，未能检测
// 20 个（无法连接百度：连接失败）".
std::string RunEndLine(const RunOutcome& outcome);
// The box that tells that the search engine could not be reached, naming
// the category whose query stopped and the engine, after the reason.
std::wstring UnreachableNotice(const RunOutcome& outcome, const std::wstring& category);
// 1980 as "1,980", whatever the locale.
std::wstring GroupedCount(long long count);
