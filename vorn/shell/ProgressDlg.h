#pragma once

#include "VornDialog.h"

#include <QTimer>

class CBusyBar;

// "下载进度": a modeless busy indicator whose bar runs from 1 to 99 and
// starts again, one step every 100 ms, while its owner works.
class CProgressDlg : public CVornDialog {
public:
    explicit CProgressDlg(QWidget* parent = nullptr);

    // Centres and shows the dialog and starts the bar.
    void Start();
    // Stops the bar and hides the dialog.
    void Finish();
    // Stops the bar where it stands ("取消"); the owner hides the dialog.
    void StopBar();

    // One step of the bar (the timer's tick).
    void Step();
    int BarValue() const;
    bool IsRunning() const { return timer_.isActive(); }

private:
    CBusyBar* bar_;
    QTimer timer_;
};
