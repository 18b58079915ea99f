#pragma once

#include "MessageLayer.h"

#include <string>
#include <vector>

// The writing half of a window's export, run on the window's export thread.
// The answer carries its own file: with exports queued one after the other,
// each failure names the file that failed, not the one asked for last.
struct ExportOutcome {
    std::string path;   // UTF-8
    std::string error;  // the writer's reason; empty when written
};

// Writes `rows` as an .xlsx sheet at `path` and posts WM_EXPORT_DONE to
// `window` (wParam 1 written, 0 failed; payload the ExportOutcome).
void WriteExport(HWND window, const std::string& path, const std::vector<std::vector<std::string>>& rows);
