#pragma once

#include "ChildTemplates.h"
#include "LogLineQueue.h"

#include <memory>

class CMainFrame;

// The application: its start-up and shutdown, and what several threads share
// through it: the log lines on their way to the log pane and the child-window
// templates. One object exists while the program runs.
class CVornApp {
public:
    CVornApp();
    ~CVornApp();
    CVornApp(const CVornApp&) = delete;
    CVornApp& operator=(const CVornApp&) = delete;

    // Installs the crash handler, makes the main frame, lays it out and shows
    // it maximised. False when the program cannot start.
    bool InitInstance();
    // Ends the tunnel process; safe after a start that ended early.
    void ExitInstance();

    void PushLogLine(const MYSTRING_QV::CMyString& line) { logLines_.Push(line); }
    LogLineQueue& LogLines() { return logLines_; }
    ChildTemplates& Templates() { return templates_; }
    CMainFrame* MainFrame() const { return mainFrame_.get(); }

private:
    LogLineQueue logLines_;
    ChildTemplates templates_;
    std::unique_ptr<CMainFrame> mainFrame_;
};

// The one application object.
CVornApp& TheApp();
