#pragma once

// The program's crash handler: a fatal signal or an uncaught exception on any
// thread writes a text report named <program>.<seconds since 1970>.dmp into
// the data folder (mode 0600: signal, thread, backtrace, never a memory
// image), ends plink with the program, and the process dies of that signal.
class CMiniDumper {
public:
    // With showMessage, a report that cannot be written is said on stderr.
    static void Install(bool showMessage);
    // Puts the previous handlers back (the start-up's failure paths).
    static void Uninstall();
};
