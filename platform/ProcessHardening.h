#pragma once

namespace platform {

// The program holds passwords in memory: it writes no core file (core size
// limit 0, which its children inherit) and is not dumpable, so the system
// makes no core of it either and other processes of the user cannot read
// its memory (ptrace, /proc/<pid>/mem). Its own crash report, which holds no
// memory image, stays the record of a crash. Called first thing in main().
void KeepSecretsOutOfDumps();

} // namespace platform
