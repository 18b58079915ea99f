#pragma once

#include "MessageLayer.h"
#include "ProfileProvider.h"
#include "VornDialog.h"

#include <QTimer>

class QLabel;
class QPushButton;
class CBusyBar;

// The sign-in's progress dialog: its bar runs from 1 to 99 and starts again
// while the connection profile is fetched (stage 0), while the last
// sign-in's work finishes (stage 2) and then while the account is checked
// (stage 1); at the program's exit while the sign-in's work finishes
// (stage 3). Its cancel button gives the sign-in dialog back to the user;
// it cannot cut short a wait for a sign-in's work, which must end on
// record.
class CAccoutProgress : public CVornDialog {
public:
    CAccoutProgress(QWidget* signInDialog, HWND signInHandle);

    // Shows the dialog at stage 0 and starts the profile fetch for the group
    // id, tagged with the sign-in attempt.
    void Start(unsigned attempt, const std::string& groupId);
    enum Stage { kStopped = 0, kChecking = 1, kFinishingLast = 2, kEndingForExit = 3 };
    // 1: the account check runs; 2: the last sign-in's work finishes; 3: the
    // sign-in's work finishes before the program ends; 0: the bar stops and
    // the dialog hides.
    void SetStage(int stage);
    // Shows the dialog at a stage of its own, without a profile fetch.
    void ShowStage(int stage);
    // The cancel button: hides the dialog, stops the bar and shows the
    // sign-in dialog; the running stage is told to end.
    void OnCancel();

    int Stage() const { return stage_; }
    bool IsCancelled() const { return cancelled_; }
    bool CanCancel() const;
    bool IsAnimating() const { return timer_.isActive(); }
    int BarPosition() const;
    QString StatusText() const;

    static constexpr int kTimerPeriodMs = 50;

protected:
    // Escape and the close box cancel like the button, when it can.
    void reject() override;

private:
    void ShowTitleOf(int stage);

    HWND signInHandle_;
    CBusyBar* bar_;
    QLabel* text_;
    QPushButton* cancel_;
    QTimer timer_;
    int stage_ = 0;
    bool cancelled_ = false;
    unsigned attempt_ = 0;
    CProfileProvider provider_;
};
