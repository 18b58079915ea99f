#pragma once

#include "MainFrm.h"
#include "MessageBox.h"
#include "ScratchDatabase.h"
#include "SignInFixtures.h"
#include "TempFolder.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Answers the modal dialogs of type D that open while it lives: `answer`
// runs on every poll while one is up (it may wait for the dialog to load
// before it closes it), `opened` counts the dialogs met.
template <class D>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(D&)> answer)
    {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this, answer = std::move(answer)] {
            auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (!dialog) {
                answering_ = false;
                return;
            }
            if (!answering_)
                ++opened;
            answering_ = true;
            answer(*dialog);
        });
        poll_.start();
    }
    int opened = 0;

private:
    QTimer poll_;
    bool answering_ = false;
};

// A main frame on a scratch database holding two projects of one
// organisation: project 1 "瑞禾口腔" with the categories 种植牙 (three
// keywords), 牙齿矫正 (one) and below it 成人矫正 (none), its group URLs and
// three fingerprints; project 2 "第二项目" with one category; project 9 that
// nobody is in charge of. Users: "admin" (administrator, projects 1;2),
// "staff" (project 2), "nobody" (no project). Signing in sets the user as
// the sign-in dialog does and tells the frame.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The frame on a scratch database of `stack`.
    void Open(const StackEnv& stack);

    // Signs `user` in and waits until the session's categories arrived;
    // false when they did not or a message box came up.
    bool SignIn(const std::string& user);
    // Sets the user as the sign-in dialog does; and tells the frame.
    void SetUser(const std::string& user);
    void BeginSignIn(const std::string& user);
    // Every item of the category tree in tree order, indented by two blanks
    // per level.
    std::vector<std::string> TreeTexts() const;
    // The same for any tree of the frame.
    static std::vector<std::string> IndentedTexts(const CMyMFCShellTreeCtrl& tree);
    // The tree item whose text starts with `name`; 0 when none.
    HTREEITEM Item(const std::string& name) const;
    // Selects the item as a click does and waits until its monitor has
    // loaded its keywords; null when it did not.
    class CChildFrame* OpenMonitor(const std::string& name);
    // Selects the item as a click does and waits until the frame took it.
    void Select(const std::string& name);
    // What a click on the ribbon's button does (nothing while disabled).
    void Press(unsigned int command);
    // The user picks the project at the index of the project combo.
    void PickProject(int index);
    // The category tree's context menu chose the command.
    void ChooseFromTreeMenu(unsigned int command);
    // Answers the fingerprint dialog once it has loaded: only the name at
    // `row` checked, then saved.
    static std::function<void(class CFingerPrtManager&)> CheckOnlyFingerprint(int row);
    // The account window, null while it is closed.
    class CAccountManagerWnd* AccountWindow() const;
    // The department tree's item named `name`; 0 when none.
    HTREEITEM Department(const std::string& name) const;
    std::vector<std::string> DepartmentTexts() const { return IndentedTexts(*frame->DepartmentTree()); }
    // The logins the account window lists, in its order.
    std::vector<std::string> Logins() const;
    // Chooses the department as a click does and waits for its users.
    bool Choose(const std::string& name, std::vector<std::string> logins);
    // Clicks the user's row in the account window as a user does.
    void Click(const std::string& login);
    // Answers the group-URL dialog once it has loaded: `urls`, then OK.
    static std::function<void(class CGroupUrlEditDlg&)> GroupUrlsSetTo(const QString& urls);
    // Whether the program's log file holds a line with the text (UTF-8).
    bool LogHas(const std::string& text) const { return LogCount(text) > 0; }
    // How many lines of the program's log file hold the text (UTF-8).
    int LogCount(const std::string& text) const;
    // The server's checksums of the tables (a list for "checksum table"),
    // joined: what changes when any of their rows does.
    std::string Checksums(const std::string& tables) const;
    // Whether a line of the log pane starts with the text.
    bool LogPaneHas(const std::wstring& start) const;

    std::unique_ptr<ScratchDatabase> db;
    TempFolder data;
    MessageBoxRecorder boxes;
    CVornApp app;
    std::unique_ptr<CMainFrame> frame;
};
