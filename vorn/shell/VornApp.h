#pragma once

#include "ChildTemplates.h"
#include "DataRecords.h"
#include "ExitDeadline.h"
#include "LogLineQueue.h"

#include <atomic>
#include <functional>
#include <memory>

class CMainFrame;
class IFetchMediaLib;

// The application: its start-up and shutdown, and what several windows and
// threads share through it: the signed-in user, the log lines on their way to
// the log pane and the child-window templates. One object exists while the
// program runs.
class CVornApp {
public:
    CVornApp();
    ~CVornApp();
    CVornApp(const CVornApp&) = delete;
    CVornApp& operator=(const CVornApp&) = delete;

    // Hands over to the updater when a newer version exists; otherwise makes
    // the media-platform lookup, installs the crash handler, makes the main
    // frame, lays it out, shows it maximised and brings up the sign-in
    // dialog. False when the program cannot start or the updater took over.
    bool InitInstance();
    // Closes the main window and the lookup, then ends the tunnel process;
    // safe after a start that ended early. The process is gone within
    // kExitLimit of the exit's start, finished or not.
    void ExitInstance();
    // The user asked the program to end: the count towards kExitLimit starts.
    // An exit still under way at the limit is forced: the log file names
    // the step it was at and what was still under way, and the process ends
    // with ExitDeadline::kForcedExitStatus. The same termination signal again
    // (a second Ctrl-C) forces it at once, with the same record, and the
    // process ends with 128 + the signal.
    void BeginExit();
    // A termination signal asks the program to end: the same road as the
    // user's exit (the count starts, the sign-in ends, the main window
    // closes), then `ended` runs; at once without a main window.
    void EndProgram(std::function<void()> ended);

    static constexpr std::chrono::seconds kExitLimit{14};

    // The signed-in user, copied whole; all zero before the first sign-in.
    // Written and read on the UI thread: the sign-in dialog sets it when its
    // login thread reports success.
    void SetUserInfo(const UserRecord& user) { currentUser_ = user; }
    void GetUserInfo(UserRecord& user) const { user = currentUser_; }

    void PushLogLine(const MYSTRING_QV::CMyString& line) { logLines_.Push(line); }
    LogLineQueue& LogLines() { return logLines_; }
    ChildTemplates& Templates() { return templates_; }
    CMainFrame* MainFrame() const { return mainFrame_.get(); }
    // The media-platform lookup, loaded at sign-in; null before InitInstance.
    IFetchMediaLib* MediaLib() const { return mediaLib_; }

private:
    UserRecord currentUser_{};
    IFetchMediaLib* mediaLib_ = nullptr;
    LogLineQueue logLines_;
    ChildTemplates templates_;
    std::unique_ptr<CMainFrame> mainFrame_;
    // The step the exit is at, for the record of a forced exit.
    std::atomic<const wchar_t*> exitStep_{nullptr};
    // From the start: a signal repeated before the exit began waits there
    // for it.
    const int repeatedSignals_;
    ExitDeadline exitDeadline_;
};

// The one application object.
CVornApp& TheApp();
