#pragma once

#include "LocalTime.h"

#include <string>
#include <string_view>

// The program's log: one file per start, log/YYYY-MM-DD-hh-mm.log in the
// data folder (starts within one minute share it), one line per event:
//   <program>:[hh:mm:ss-mmmmmm] ThreadID:0x<id>\t <source file>: <line>\t<text>
// The file is UTF-8, as every tool on the desktop reads it. Each line is one
// write under an flock on the file, so processes and threads writing at
// once never mix their lines.

// Creates the log folder when missing and picks today's file. Lines written
// before InitLog or after CloseLog are dropped.
void InitLog();
void CloseLog();

// Formats printf-style (at most 8191 bytes of text, in the program's code
// page) and writes one line.
// Nothing is written when format is null. `sourcePath` is cut to its file
// name (pass __FILE__).
void WriteLog(const char* sourcePath, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Writes one line with `text`, in the program's code page (GBK).
void WriteLogLine(const char* sourcePath, int line, const char* text);
// The same for wide text, which reaches the file whole: nothing GBK lacks
// becomes '?' on its way.
void WriteLogLine(const char* sourcePath, int line, std::wstring_view text);

// The current log file; empty before InitLog.
std::string GetLogPath();

// "YYYY-MM-DD-hh-mm.log" and "hh:mm:ss-mmmmmm" (milliseconds in six digits).
std::string LogFileName(const platform::LocalTime& time);
std::string LogTimeText(const platform::LocalTime& time);
