#pragma once

#include "MessageLayer.h"

#include <source_location>
#include <string>

class LogLineQueue;

// The record of what became of the work the user asked for: a failure with
// its reason, a refusal, a loss at a sign-in's end, a switch. Each line goes
// to the log file and to the log pane (queued, the main frame told), so the
// file holds what the pane showed. Any thread; lines in the program's code
// page.
void RecordLine(LogLineQueue& log, HWND mainFrame, const std::string& line,
                const std::source_location& where = std::source_location::current());
// The same for a wide line: the log file gets it whole, the pane in the
// program's code page.
void RecordLine(LogLineQueue& log, HWND mainFrame, const std::wstring& line,
                const std::source_location& where = std::source_location::current());

// A line naming work lost for good: recorded, and the main frame shows its
// log pane, so that the user sees it.
void RecordLoss(LogLineQueue& log, HWND mainFrame, const std::string& line,
                const std::source_location& where = std::source_location::current());

// In a write the database took: when its sign-in is ending and waits for it,
// the record says it was done before the end.
void RecordDoneIfEnding(LogLineQueue& log, HWND mainFrame, const std::string& write,
                        const std::source_location& where = std::source_location::current());
