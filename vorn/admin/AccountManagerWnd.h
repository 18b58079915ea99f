#pragma once

#include "DataRecords.h"
#include "VornChildFrame.h"

#include <string>
#include <unordered_map>
#include <vector>

class CSkinListCtrl;

// "部门用户管理": the users of the department chosen in the main frame's
// department tree, one row each in the user list (338): login name, real
// name, administrator, department, gender, mobile, QQ, birthday, e-mail and
// address. The main frame hands over the loaded users and the outcome of
// its user commands; the window touches no database and never holds a
// password. The highlighted row's user is the current one: one row at a
// time, kept on its user (by login name) through clicks, keyboard moves,
// saves that move the row and reloads; no user is current once it goes.
//
//   templates.Set(ChildKind::AccountWindow,
//                 [](HWND mainFrame) { return new CAccountManagerWnd(mainFrame); });
//
// Closing the window posts WM_ACCOUNT_WND_CLOSED to the main frame; a
// double click on a row asks it for WM_ACCOUNT_EDIT_REQUEST.
class CAccountManagerWnd : public CVornChildFrame {
public:
    static constexpr wchar_t kTitle[] = L"部门用户管理";

    explicit CAccountManagerWnd(HWND mainFrame);
    ~CAccountManagerWnd() override;

    // The department names (program code page) by id, for column 3.
    void SetDepartmentNames(std::unordered_map<int, std::string> names);
    // The rows become these users, in their order.
    void LoadAccountList(std::vector<UserRecord> users);
    // The user's row goes to the end of the list, replacing any row of the
    // same login name.
    void PutUser(UserRecord user);
    // The user's rows go; the user is no longer current.
    void RemoveUser(const std::string& userid);

    // The current user, null while no row is highlighted.
    const UserRecord* CurrentUser() const;
    bool HasSelection() const override { return CurrentUser() != nullptr; }

    CSkinListCtrl* List() const { return list_; }
    int RowCount() const { return int(rows_.size()); }
    // Column texts of a row, as shown.
    QString CellText(int row, int column) const;

private:
    // Numbers the logins new to the list, then shows the rows.
    void Refresh();
    // The list's id of the user's login name, the same for the window's life.
    int IdOf(const UserRecord& user) const;

    CSkinListCtrl* list_;
    std::vector<UserRecord> rows_;
    std::unordered_map<int, std::string> departmentNames_;
    std::unordered_map<std::string, int> idsByLogin_;
};
