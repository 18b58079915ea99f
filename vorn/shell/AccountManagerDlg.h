#pragma once

#include "AccountStore.h"
#include "ConnectionProfile.h"
#include "LoginCheck.h"
#include "MessageLayer.h"
#include "VornDialog.h"
#include "WorkerThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CAccoutProgress;
class CMyListCtrl;
class CVornApp;

// What travels with WM_LOGIN_RESULT: the sign-in attempt it answers (a later
// attempt drops it), the signed-in user's row (code 1) and the last database
// error (code 2, UTF-8).
struct LoginReport {
    unsigned attempt = 0;
    UserRecord user{};
    std::string errorText;
    int errorCode = 0;
};

// "账号管理": the modeless sign-in dialog. It lists the accounts saved on
// this computer, lets the user add, edit and delete them, and signs in with
// the account last picked: the progress dialog fetches the connection
// profile, then a login thread checks the account through the SSH tunnel.
// On success the application gets the user's record and the main frame
// WM_LOGGED_IN.
class CAccountManagerDlg : public CVornDialog {
public:
    CAccountManagerDlg(CVornApp& app, QWidget* mainFrame, HWND mainFrameHandle);
    // A login thread that still runs is joined on the closer thread.
    ~CAccountManagerDlg() override;

    // Makes the progress dialog and the account list and lists the saved
    // accounts; a store that cannot be opened is reported.
    void OnCreate();
    HWND Handle() const { return port_->Handle(); }

    // The login command: shows the dialog in the middle of the main frame
    // (of its screen's free area while the frame is maximised); while a
    // sign-in runs, brings its progress forward instead.
    void ShowCentred();

    void OnLoginButton();
    void OnAddAccount();
    void OnEditAccount();
    void OnDeleteAccount();
    void OnAccountPicked(int row, bool doubleClick);

    // The program's exit: the current sign-in ends the way a switch ends the
    // last one (its work gets the same bounded wait, shown, then what is
    // left is stopped on the server and named in the log), off the UI
    // thread; `ended` runs on the UI thread once it has. A switch whose own
    // wait is under way is let finish instead; a check under way is dropped
    // (the last sign-in has ended before it, and the new one is not adopted
    // by the program's frame).
    void EndForExit(std::function<void()> ended);

    CMyListCtrl* List() const { return list_; }
    CAccoutProgress* Progress() const { return progress_; }
    const AccountRecord& CurrentAccount() const { return currentAccount_; }
    int SelectedRow() const { return selectedRow_; }
    bool IsSignedIn() const { return signedIn_; }
    bool IsLoginRunning() const { return login_->running.load(); }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void Centre();
    LRESULT WindowProc(Message& message);
    void OnLoginProfile(Message& message);
    void OnLoginResult(Message& message);
    void StartLogin();
    void OnLoginStage(Message& message);
    void StartEndForExit();

    // What a login or end thread shares with the dialog; the threads read
    // nothing else of it, so the dialog may go while they run.
    struct LoginThreadState {
        std::atomic<bool> running{false};
        // The last sign-in's end (the switch's wait) is under way.
        std::atomic<bool> endingLast{false};
        // The program ends: no new sign-in is checked.
        std::atomic<bool> exiting{false};
    };
    struct ThreadContext {
        HWND dialog;
        HWND mainFrame;
        CVornApp* app;
        std::shared_ptr<LoginThreadState> state;
    };
    ThreadContext Context() const;
    static void LoginThread(ThreadContext context, LoginRequest request, unsigned attempt,
                            std::shared_ptr<const std::atomic<bool>> cancel);
    static void EndThread(ThreadContext context);
    // Ends the program's current sign-in, a switch's or the exit's way: the
    // bounded wait, the stop on the server, the named log line.
    static void EndSignIn(const ThreadContext& context);
    // Names in the log pane and the log file what an ended sign-in left
    // undone; called on the login or end thread.
    static void ReportUnfinished(const ThreadContext& context, const UnfinishedWork& unfinished);

    // The first saved account of this group id and account name.
    std::optional<AccountRecord> FindSaved(const std::string& groupId, const std::string& account) const;
    // Runs the entry dialog; the record as entered after OK.
    std::optional<AccountRecord> RunEntryDialog(const std::wstring& title, const AccountRecord& record);
    // Says "用户已存在，请重新输入" when the pair is saved already.
    bool RefuseDuplicate(const AccountRecord& account);
    void ShowMessage(const std::wstring& text, const std::wstring& caption);
    // The log line of a failed sign-in with the account of this group id and
    // name (UTF-8): the reason's category, never a server's text.
    void RecordFailure(const std::string& groupId, const std::string& account, const wchar_t* reason);
    // The same for the running attempt's account.
    void RecordAttemptFailure(const wchar_t* reason);

    CVornApp& app_;
    HWND mainFrame_;
    MessagePort* port_;
    CMyListCtrl* list_ = nullptr;
    CAccoutProgress* progress_ = nullptr;
    int selectedRow_ = -1;
    AccountRecord currentAccount_;
    ConnectionProfile profile_;
    bool signedIn_ = false;
    // Shown before the window manager framed it: centred again, frame
    // included, when the frame arrives.
    bool centreWhenFramed_ = false;
    // Each sign-in is numbered; what an earlier one still reports is dropped.
    unsigned attempt_ = 0;
    // The group id and name of the account the running attempt signs in with.
    std::string attemptGroupId_;
    std::string attemptAccount_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<LoginThreadState> login_ = std::make_shared<LoginThreadState>();
    CWorkerThread loginThread_;
    // The exit's end: what runs once it is over, and whether it waits for
    // the switch's wait under way first.
    std::function<void()> exitEnded_;
    bool exitWaitsForSwitch_ = false;
    CWorkerThread endThread_;
};
