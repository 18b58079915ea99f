#pragma once

#include "DataRecords.h"
#include "MessageLayer.h"
#include "TreeItem.h"
#include "WorkerThread.h"

#include <QPointer>

#include <functional>
#include <string>

class CAccountManagerWnd;
class CVornChildFrame;
class DepartmentPane;
class FrameWrites;
class LogLineQueue;
class QWidget;
struct FrameSession;

// The administrator's departments and users from the main frame: the
// department tree page and its commands (create, rename, delete), the
// choice of a department with the users loader that fills the account
// window, and the user commands (new, edit, delete, change password).
// Every handler checks the administrator itself, whatever route reached it.
// Every write, the dialogs' included, is a write of the frame's
// (FrameWrites); the users load on the users loader. Inputs go as values;
// the answers come to the frame tagged with the session generation (lParam)
// and name what they are about, or carry the write's Failure:
//
//   WM_DEPARTMENT_DELETED  wParam the department (refused while users are below it)
//   WM_ACCOUNT_DELETED     payload std::string, the login name
//   WM_ACCOUNTS_LOADED     wParam the department; payload std::vector<UserRecord>, or the load's Failure
class AccountCommands {
public:
    // What the frame lends: the window that owns boxes and dialogs, the
    // handle the workers answer, the log that records failed loads, the
    // session, the frame's writes, the department tree page, the frame's
    // chosen department item and its "department chosen" flag, its account window and how to open it, and
    // what follows an edit of the signed-in user's own record (the session
    // reloads when the administrator flag changed, else the projects), and
    // how the department tree is loaded anew.
    struct Host {
        QWidget* owner;
        HWND frame;
        LogLineQueue& log;
        FrameSession& session;
        FrameWrites& writes;
        DepartmentPane& departments;
        HTREEITEM& selectedItem;
        bool& departmentChosen;
        QPointer<CVornChildFrame>& accountWindow;
        std::function<CVornChildFrame*()> openAccountWindow;
        std::function<void(bool administratorChanged)> ownUserEdited;
        std::function<void()> reloadDepartments;
    };

    // Starts the users loader, which lives until this goes; as it may wait
    // on the database, it ends on the closer thread.
    explicit AccountCommands(Host host);
    ~AccountCommands();
    AccountCommands(const AccountCommands&) = delete;
    AccountCommands& operator=(const AccountCommands&) = delete;

    // The ribbon's 31311-31499.
    void OnCommand(unsigned int id);
    // Ribbon category 6: the account window opens or comes to the front.
    void OpenWindow();
    // Handles the messages of this group; false for any other.
    bool OnMessage(Message& message);

    int SelectedDepartmentId() const;

private:
    void NewDepartment();
    void RenameDepartment();
    void DeleteDepartment();
    void NewUser();
    void EditUser();
    void DeleteUser();
    void ChangePassword();

    void OnDepartmentsLoaded(Message& message);
    void OnDepartmentSelected(HTREEITEM item);
    void OnDepartmentDeleted(Message& message);
    void OnAccountDeleted(Message& message);
    void OnAccountsLoaded(Message& message);

    CAccountManagerWnd* Window() const;
    // The account window's current user, after telling the user when there
    // is none; null then and while the window is closed.
    const UserRecord* CurrentUser(const wchar_t* whenNone) const;
    void ShowDepartmentNames() const;
    // The department as the names of writes quote it (部门“推广部”); empty
    // for one the tree does not show.
    std::wstring DepartmentNamed(int id) const;
    void Tell(const wchar_t* text, const wchar_t* caption) const;

    // Loads the users of the department last asked for and posts them to
    // `frame`: requests that piled up meanwhile collapse into the newest.
    // Each sign-in reads through a connection of its own. It reads nothing
    // of this object, so that it can end on the closer thread.
    static void UsersLoader(HWND frame);

    Host host_;
    CWorkerThread usersLoader_;
};
