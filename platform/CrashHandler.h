#pragma once

#include <string>

namespace platform {

// Writes a text report when the process dies of SIGSEGV, SIGBUS, SIGFPE,
// SIGILL or SIGABRT (an uncaught C++ exception ends in SIGABRT): the signal,
// the faulting address, the thread, the uncaught exception if there is one,
// and a backtrace. It holds no memory image, which would contain passwords.
// The report is `<reportPrefix>.<seconds since 1970>.dmp`, mode 0600; then
// the process dies of the same signal (its children with it). With
// `reportFailure`, a report that cannot be written is said on stderr.
void InstallCrashHandler(const std::string& reportPrefix, bool reportFailure);

// Puts the previous handlers back.
void UninstallCrashHandler();

// Gives the calling thread a signal stack of its own, so that a stack
// overflow on it can still be reported. It is freed when the thread ends.
void PrepareThreadForCrashReports();

} // namespace platform
