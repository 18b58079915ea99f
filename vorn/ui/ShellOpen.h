#pragma once

#include <QUrl>

#include <vector>

// An http or https address: the only kind the program opens or shows.
bool IsWebAddress(const QUrl& url);

// Opens a web address in the user's browser, as the shell's "open" verb
// would. Only http and https addresses are opened; false for any other.
bool ShellOpen(const QUrl& url);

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
