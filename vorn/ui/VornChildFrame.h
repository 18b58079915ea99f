#pragma once

#include "MessageLayer.h"

#include <QMdiSubWindow>

class MessagePort;

// The base of the main frame's child windows: it has a message port of its
// own (posts to a closed frame are refused), tells the main frame when it
// becomes the active one, when its selection changed and when it goes, and
// answers the questions the frame's command rules ask of it.
class CVornChildFrame : public QMdiSubWindow {
public:
    // closedMessage (0 for none) is posted to the main frame with this frame's
    // handle as lParam when the frame is destroyed. Frames that
    // reportActivation post WM_CHILD_FRAME_ACTIVE whenever they are activated
    // or retitled.
    CVornChildFrame(HWND mainFrame, unsigned int closedMessage, bool reportActivation = true);
    ~CVornChildFrame() override;

    HWND MainFrame() const { return mainFrame_; }
    // The frame's own handle, for its threads to post their results to. No
    // other window ever gets it, so it names the frame in the messages the
    // frame sends up (lParam), also after the frame is gone: a window made
    // later at the same address has a handle of its own.
    HWND Handle() const { return handle_; }
    void SetFrameTitle(const QString& title);

    // The window shows rows and at least one of them is selected.
    virtual bool HasSelection() const { return false; }
    // The window runs a query or check.
    virtual bool IsRunning() const { return false; }
    // How many results the window holds.
    virtual int ResultCount() const { return 0; }
    // Stops whatever the window runs and closes it.
    virtual void Shutdown() { close(); }

protected:
    // Messages posted or sent to Handle(); the base handles none.
    virtual LRESULT WindowProc(Message& message);
    // Tells the main frame to run its command rules again.
    void NotifySelectionChanged() const;

private:
    void ReportActive();

    const HWND mainFrame_;
    const unsigned int closedMessage_;
    const bool reportActivation_;
    MessagePort* port_;
    const HWND handle_;
};
