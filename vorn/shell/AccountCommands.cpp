/*
 * Carries out the administrator's department and user commands for the main frame, working only
 * through the references and callbacks lent in Host. Commands arrive through OnCommand and the
 * account window's messages. Deletions run as frame writes, and their answers come back through
 * OnMessage, which drops any answer unless the session is an administrator's and lParam matches
 * the current sign-in generation. Choosing a department posts a request to the users loader thread
 * started in the constructor; it answers with WM_ACCOUNTS_LOADED tagged with the sign-in, and only
 * the answer for the department still chosen is shown. The destructor posts WM_QUIT to the loader
 * and hands it to the closer thread.
 */
#include "AccountCommands.h"

#include "AccountManagerWnd.h"
#include "AppTitle.h"
#include "CodePage.h"
#include "ChangePwd.h"
#include "DBConnection.h"
#include "DBSession.h"
#include "DepartmentDialogs.h"
#include "DepartmentPane.h"
#include "DlgAddUser.h"
#include "FailureNotice.h"
#include "FrameWrites.h"
#include "FrameSession.h"
#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MySql.h"
#include "SessionConnection.h"
#include "SignIn.h"
#include "ThreadQueue.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kNotice[] = L"提示";
// How many times one users load is tried before its failure is reported.
constexpr int kUsersLoadTries = 3;

} // namespace

AccountCommands::AccountCommands(Host host) : host_(std::move(host))
{
    // The loader serves every sign-in of the frame, each through a
    // connection of its own: each request names its session's sign-in.
    const SignInScope everySignIn(kNoSignIn);
    // Launch captures the sign-in that is current here, and the scope makes that kNoSignIn, so the
    // loader thread runs under no sign-in of its own.
    usersLoader_.Start([frame = host_.frame] { UsersLoader(frame); });
}

AccountCommands::~AccountCommands()
{
    // WM_QUIT ends the loader's loop. When no thread is held, ThreadId is 0 and nothing is posted;
    // JoinLater then waits for the end away from the UI thread.
    if (const DWORD thread = usersLoader_.ThreadId())
        PostThreadMessage(thread, WM_QUIT, 0, 0);
    usersLoader_.JoinLater();
}

CAccountManagerWnd* AccountCommands::Window() const
{
    // Null when the account window is closed or is not an account manager window; callers treat
    // null as "window closed".
    return dynamic_cast<CAccountManagerWnd*>(host_.accountWindow.data());
}

int AccountCommands::SelectedDepartmentId() const
{
    // -1 when the chosen item names no department, for example kNoTreeItem.
    const DepartmentRecord* department = host_.departments.Find(host_.selectedItem);
    return department ? department->ID : -1;
}

void AccountCommands::Tell(const wchar_t* text, const wchar_t* caption) const
{
    ShowMessageBox(host_.owner, text, caption);
}

std::wstring AccountCommands::DepartmentNamed(int id) const
{
    const auto names = host_.departments.Names();
    const auto found = names.find(id);
    // An empty name for an id the pane has no name for, such as 0 when the new department goes to
    // the top.
    return found == names.end() ? std::wstring() : L"部门" + Quoted(codepage::AnsiToWide(found->second));
}

void AccountCommands::ShowDepartmentNames() const
{
    if (CAccountManagerWnd* window = Window())
        window->SetDepartmentNames(host_.departments.Names());
}

void AccountCommands::OpenWindow()
{
    // Only administrators open the window; the department names are handed to it only when it
    // opened.
    if (!host_.session.administrator)
        return;
    if (host_.openAccountWindow())
        ShowDepartmentNames();
}

void AccountCommands::OnCommand(unsigned int id)
{
    // Ids that name no command fall through to the default case and do nothing.
    if (!host_.session.administrator)
        return;
    switch (id) {
    case 31311:
        NewDepartment();
        break;
    case 31312:
        RenameDepartment();
        break;
    case 31399:
        DeleteDepartment();
        break;
    case 31313:
        NewUser();
        break;
    case 31412:
        EditUser();
        break;
    case 31413:
        DeleteUser();
        break;
    case 31499:
        ChangePassword();
        break;
    default:
        break;
    }
}

// ---- departments ----

// Without any department the new one goes to the top, so that an empty
// organisation can start its tree.
void AccountCommands::NewDepartment()
{
    int parentId = SelectedDepartmentId();
    // Example: with no departments and a tree shown, parentId -1 becomes 0, and DepartmentNamed(0)
    // then gives an empty name.
    if (parentId == -1 && host_.departments.Empty() && host_.departments.Tree())
        parentId = 0;
    if (parentId == -1) {
        Tell(L"请选择部门！", kNotice);
        return;
    }
    CAddDepartment dialog(host_.owner, host_.writes, parentId, DepartmentNamed(parentId));
    // The names are shown again only when the dialog was accepted and the pane took the new
    // record.
    if (dialog.exec() == QDialog::Accepted && host_.departments.Add(dialog.Department()))
        ShowDepartmentNames();
}

void AccountCommands::RenameDepartment()
{
    const DepartmentRecord* department = host_.departments.Find(host_.selectedItem);
    if (!department) {
        Tell(L"请选择部门！", kNotice);
        return;
    }
    CUpdateDepartment dialog(host_.owner, host_.writes, *department, DepartmentNamed(department->ID));
    if (dialog.exec() != QDialog::Accepted)
        return;
    host_.departments.Rename(dialog.Department());
    ShowDepartmentNames();
}

void AccountCommands::DeleteDepartment()
{
    const DepartmentRecord* department = host_.departments.Find(host_.selectedItem);
    // The root item is refused even though it names a department.
    if (!department || host_.selectedItem == host_.departments.RootItem()) {
        Tell(L"请选择删除的部门！", kNotice);
        return;
    }
    // The tree may change while the question waits.
    const int id = department->ID;
    const std::wstring quoted = Quoted(codepage::AnsiToWide(department->departmentname));
    if (ShowMessageBox(host_.owner, L"是否要删除部门" + quoted + L"？", kAppTitle, MB_YESNO) != IDYES)
        return;
    // The id and the generation are sent as values: the answer comes back through OnMessage, after
    // the tree may have changed.
    host_.writes.Run(
        L"删除部门" + quoted, {WM_DEPARTMENT_DELETED, WPARAM(id), host_.session.signInGeneration},
        [id] {
            FrameWrites::Require(CDBSession().deleteDepartment(id), L"该部门或其下级部门中还有用户，不能删除");
            return std::unique_ptr<MessagePayload>();
        },
        L"部门" + quoted);
}

void AccountCommands::OnDepartmentDeleted(Message& message)
{
    if (const Failure* failure = message.Payload<Failure>()) {
        TellFailure(host_.owner, *failure, L"删除部门失败！", kNotice);
        // Another administrator deleted it: the tree shown is stale.
        if (failure->code == kRecordGoneError)
            host_.reloadDepartments();
        return;
    }
    // If the chosen item no longer names a department after the removal, the choice and its flag
    // are cleared, so the next command asks for a new choice.
    host_.departments.Remove(int(message.wParam));
    if (!host_.departments.Find(host_.selectedItem)) {
        host_.selectedItem = kNoTreeItem;
        host_.departmentChosen = false;
    }
    ShowDepartmentNames();
}

void AccountCommands::OnDepartmentsLoaded(Message& message)
{
    if (const Failure* failure = message.Payload<Failure>()) {
        TellFailure(host_.owner, *failure);
        return;
    }
    const auto* departments = message.Payload<std::vector<DepartmentRecord>>();
    if (!departments)
        return;
    // A fresh fill makes the earlier items meaningless, so the choice is reset.
    host_.departments.Fill(*departments);
    host_.selectedItem = kNoTreeItem;
    host_.departmentChosen = false;
    ShowDepartmentNames();
}

void AccountCommands::OnDepartmentSelected(HTREEITEM item)
{
    if (!host_.session.administrator || !host_.departments.Tree())
        return;
    host_.selectedItem = item;
    host_.departmentChosen = item != kNoTreeItem;
    const int id = SelectedDepartmentId();
    if (id == -1)
        return;
    OpenWindow();
    // The request carries the session's sign-in in lParam. When no loader thread is held, ThreadId
    // is 0 and no users load.
    if (const DWORD thread = usersLoader_.ThreadId())
        PostThreadMessage(thread, WM_LOAD_DEPARTMENT_USERS, WPARAM(id), LPARAM(host_.session.signIn));
}

// ---- users ----

void AccountCommands::UsersLoader(HWND frame)
{
    platform::ThreadQueueScope queue;
    SessionConnection connection;
    platform::ThreadMessage message;
    // Blocks for one message, then drains the queue: a WM_QUIT seen there ends the thread, and the
    // newest WM_LOAD_DEPARTMENT_USERS replaces the request. For example, if requests for
    // departments 3, 5 and 7 are waiting, only 7 is loaded.
    while (platform::GetThreadMessage(message)) {
        platform::ThreadMessage request = message;
        bool quit = false;
        while (!quit && platform::PeekThreadMessage(message)) {
            quit = message.message == WM_QUIT;
            if (message.message == WM_LOAD_DEPARTMENT_USERS)
                request = message;
        }
        if (quit)
            return;
        // Any other message is skipped.
        if (request.message != WM_LOAD_DEPARTMENT_USERS)
            continue;
        const int departmentId = int(request.wParam);
        const SignInId signIn = SignInId(request.lParam);
        std::vector<UserRecord> users;
        bool loaded = false;
        // This default reason and a code of 0 are what is reported when every try returned false
        // without throwing.
        std::string reason = codepage::WideToAnsi(L"未知错误");
        int code = 0;
        WriteLog("MainFrm", __LINE__, "begin:%s", "getUsersByDeptID");
        // The loop stops at the first success. A thrown CMySQLError keeps its message and code,
        // and the last one thrown is what the failure reports.
        for (int attempt = 0; attempt < kUsersLoadTries && !loaded; ++attempt) {
            try {
                loaded = connection.ForSignIn(signIn).getUsersByDeptID(departmentId, users);
            } catch (const CMySQLError& e) {
                reason = e.message;
                code = e.code;
            }
        }
        WriteLog("MainFrm", __LINE__, "end:%s", "getUsersByDeptID");
        // The department goes in wParam and the sign-in in lParam; OnMessage compares that sign-in
        // with the session's.
        PostMessage(frame, WM_ACCOUNTS_LOADED, WPARAM(departmentId), LPARAM(signIn),
                    loaded ? MakePayload(std::move(users)) : MakePayload(Failure{L"加载用户列表", std::move(reason), code}));
    }
}

// Only the users of the department now chosen show: the answers of earlier
// choices are dropped. A failed load empties the list, which would else
// show the users of the department chosen before.
void AccountCommands::OnAccountsLoaded(Message& message)
{
    // The failure is logged even when the answer is dropped below.
    const Failure* failure = message.Payload<Failure>();
    if (failure)
        LogFailure(host_.log, host_.frame, *failure);
    auto* users = message.Payload<std::vector<UserRecord>>();
    CAccountManagerWnd* window = Window();
    // Answers for a department that is no longer chosen, or that arrive while the window is
    // closed, are dropped.
    if (!window || int(message.wParam) != SelectedDepartmentId())
        return;
    window->LoadAccountList(users ? std::move(*users) : std::vector<UserRecord>{});
    if (failure)
        TellFailure(host_.owner, *failure);
}

const UserRecord* AccountCommands::CurrentUser(const wchar_t* whenNone) const
{
    CAccountManagerWnd* window = Window();
    if (!window)
        return nullptr;
    const UserRecord* user = window->CurrentUser();
    if (!user)
        Tell(whenNone, kNotice);
    return user;
}

void AccountCommands::NewUser()
{
    UserRecord user{};
    user.departmentid = SelectedDepartmentId();
    if (user.departmentid == -1) {
        Tell(L"请选择部门！", kNotice);
        return;
    }
    CDlgAddUser dialog(host_.owner, host_.writes, CDlgAddUser::kAdd, user, DepartmentNamed(user.departmentid));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (CAccountManagerWnd* window = Window())
        window->PutUser(dialog.Record());
    Tell(L"添加成功！", kAppTitle);
}

void AccountCommands::EditUser()
{
    const UserRecord* current = CurrentUser(L"请选择修改的账号！");
    if (!current)
        return;
    CDlgAddUser dialog(host_.owner, host_.writes, CDlgAddUser::kEdit, *current,
                       DepartmentNamed(current->departmentid));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const UserRecord& saved = dialog.Record();
    if (CAccountManagerWnd* window = Window())
        window->PutUser(saved);
    // When the edited account is the signed-in one, the session takes a copy of the saved record
    // that carries the session's own password.
    if (std::strcmp(saved.userid, host_.session.user.userid) == 0) {
        // The list never holds passwords: the session keeps its own.
        UserRecord own = saved;
        std::memcpy(own.pwd, host_.session.user.pwd, sizeof own.pwd);
        // Example: if the session was an administrator's and the saved record has isadmin 0, this
        // is true.
        const bool administratorChanged = (own.isadmin != 0) != host_.session.administrator;
        host_.session.AdoptUser(own);
        host_.ownUserEdited(administratorChanged);
    }
    Tell(L"修改成功！", kAppTitle);
}

void AccountCommands::DeleteUser()
{
    const UserRecord* current = CurrentUser(L"请选择删除账号！");
    if (!current)
        return;
    // The session would go on with an account that no longer exists.
    if (std::strcmp(current->userid, host_.session.user.userid) == 0) {
        Tell(L"不能删除当前登录的账户！", kNotice);
        return;
    }
    // The rows may change while the question waits.
    const std::string userid = current->userid;
    if (ShowMessageBox(host_.owner, L"是否要删除账户" + Quoted(codepage::AnsiToWide(userid)) + L"？", kAppTitle,
                       MB_YESNO) != IDYES)
        return;
    host_.writes.Run(L"删除账户" + Quoted(codepage::AnsiToWide(userid)),
                     {WM_ACCOUNT_DELETED, 0, host_.session.signInGeneration}, [userid] {
                         FrameWrites::Require(CDBConnection().deleteUser(userid.c_str()), L"该账户已不存在");
                         return MakePayload(userid);
                     });
}

void AccountCommands::OnAccountDeleted(Message& message)
{
    if (const Failure* failure = message.Payload<Failure>()) {
        TellFailure(host_.owner, *failure, L"删除账号失败！", kNotice);
        return;
    }
    const auto* userid = message.Payload<std::string>();
    if (!userid)
        return;
    if (CAccountManagerWnd* window = Window())
        window->RemoveUser(*userid);
    Tell(L"删除账号成功！", kNotice);
}

void AccountCommands::ChangePassword()
{
    const UserRecord* current = CurrentUser(L"请选择删除账号！");
    if (!current)
        return;
    CChangePwd dialog(host_.owner, host_.writes, current->userid);
    if (dialog.exec() == QDialog::Accepted)
        Tell(L"修改密码成功！", kAppTitle);
}

bool AccountCommands::OnMessage(Message& message)
{
    using Handler = void (AccountCommands::*)(Message&);
    // Answers to writes. Each is consumed here, but it is handled only for an administrator's
    // session whose generation equals lParam, so an answer from an earlier sign-in never reaches a
    // later one.
    static constexpr std::pair<unsigned int, Handler> kAnswers[] = {
        {WM_DEPARTMENTS_LOADED, &AccountCommands::OnDepartmentsLoaded},
        {WM_DEPARTMENT_DELETED, &AccountCommands::OnDepartmentDeleted},
        {WM_ACCOUNT_DELETED, &AccountCommands::OnAccountDeleted},
    };
    for (const auto& [id, handler] : kAnswers) {
        if (id != message.id)
            continue;
        if (host_.session.administrator && int(message.lParam) == host_.session.signInGeneration)
            (this->*handler)(message);
        return true;
    }
    // The users loader answers for the sign-in its request named.
    if (message.id == WM_ACCOUNTS_LOADED) {
        // The loader's answer is matched against the session's sign-in id rather than the
        // generation.
        if (host_.session.administrator && SignInId(message.lParam) == host_.session.signIn)
            OnAccountsLoaded(message);
        return true;
    }
    if (message.id == WM_DEPARTMENT_TREE_SELECTED) {
        OnDepartmentSelected(HTREEITEM(message.wParam));
        return true;
    }
    if (message.id == WM_ACCOUNT_EDIT_REQUEST) {
        // The account window's request to edit is honoured only for an administrator.
        if (host_.session.administrator)
            EditUser();
        return true;
    }
    return false;
}
