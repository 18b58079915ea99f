#pragma once

#include "LocalTime.h"

#include <string>

// The program's log: one file per start, log/YYYY-MM-DD-hh-mm.log in the
// data folder (starts within one minute share it), one line per event:
//   <program>:[hh:mm:ss-mmmmmm] ThreadID:0x<id>\t <source file>: <line>\t<text>
// Each line is one write under an flock on the file, so processes and
// threads writing at once never mix their lines.

// Creates the log folder when missing and picks today's file. Lines written
// before InitLog or after CloseLog are dropped.
void InitLog();
void CloseLog();

// Formats printf-style (at most 8191 bytes of text) and writes one line.
// Nothing is written when format is null. `sourcePath` is cut to its file
// name (pass __FILE__).
void WriteLog(const char* sourcePath, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Writes one line with `text` as it is.
void WriteLogLine(const char* sourcePath, int line, const char* text);

// The current log file; empty before InitLog.
std::string GetLogPath();

// "YYYY-MM-DD-hh-mm.log" and "hh:mm:ss-mmmmmm" (milliseconds in six digits).
std::string LogFileName(const platform::LocalTime& time);
std::string LogTimeText(const platform::LocalTime& time);
