#pragma once

#include <string>
#include <string_view>

// Appends `line` to Novarel.log in `folder` as one line. Only a regular
// file is written to (created when missing): a symbolic link or a FIFO
// there gets nothing and never holds the updater up. Every byte outside
// printable ASCII, and the backslash, is written as \xNN, so that no text
// the line quotes can add a line or reach a terminal as a control. Nothing
// happens when the log cannot be written.
void AppendToLog(const std::string& folder, std::string_view line);
