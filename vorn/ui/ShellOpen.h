#pragma once

#include "MessageLayer.h"

#include <QUrl>

#include <vector>

class LogLineQueue;

// An http or https address: the only kind the program opens or shows.
bool IsWebAddress(const QUrl& url);

// Opens a web address in the user's browser, as the shell's "open" verb
// would. Only http and https addresses are opened; false for any other, and
// false when no browser could be started, which the BrowserFailureLog of
// the moment tells the user.
bool ShellOpen(const QUrl& url);

// Where an address no browser took is told: while one lives (the main frame
// holds one), a line naming the address goes into the log-line queue and
// the window that shows the queue's lines is told of it. The last one made
// is the one that tells.
class BrowserFailureLog {
public:
    BrowserFailureLog(LogLineQueue& lines, HWND window);
    ~BrowserFailureLog();
    BrowserFailureLog(const BrowserFailureLog&) = delete;
    BrowserFailureLog& operator=(const BrowserFailureLog&) = delete;

private:
    friend bool ShellOpen(const QUrl& url);
    void Report(const QUrl& url);

    LogLineQueue& lines_;
    HWND window_;
};

// For tests: while one lives, addresses are recorded instead of opened.
class ShellOpenRecorder {
public:
    ShellOpenRecorder();
    ~ShellOpenRecorder();
    ShellOpenRecorder(const ShellOpenRecorder&) = delete;
    ShellOpenRecorder& operator=(const ShellOpenRecorder&) = delete;

    const std::vector<QUrl>& Opened() const { return opened_; }

private:
    friend bool ShellOpen(const QUrl& url);

    std::vector<QUrl> opened_;
    ShellOpenRecorder* outer_;
};
