/*
 * Holds the users as a vector shown through a list that asks for cell text and row ids on demand;
 * every way in zeroes pwd, so no password is kept. Row ids come from idsByLogin_, which numbers
 * each login the first time it appears and keeps that number, so the list can keep the highlight
 * on one user across reloads and moved rows. Refresh must follow every change to rows_, so new
 * logins have ids before the list asks.
 */
#include "AccountManagerWnd.h"

#include "Messages.h"
#include "SkinListCtrl.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <cstring>

namespace {

QString FromAnsi(const char* text) { return CSkinListCtrl::FromAnsi(text); }

bool HasLogin(const UserRecord& user, const std::string& userid) { return userid == user.userid; }

} // namespace

CAccountManagerWnd::CAccountManagerWnd(HWND mainFrame)
    : CVornChildFrame(mainFrame, WM_ACCOUNT_WND_CLOSED), list_(CSkinListCtrl::Create(CSkinListCtrl::kUserList, this))
{
    if (list_) {
        list_->PlaceIn(*this);
        list_->AppendColumns({{"登录名", 100},
                              {"真实姓名", 100},
                              {"是否为管理员", 100},
                              {"部门", 100},
                              {"性别", 100},
                              {"电话", 100},
                              {"QQ", 100},
                              {"出生日期", 100},
                              {"电子邮箱", 100},
                              {"地址", 100}});
        list_->SetCellTextSource([this](int row, int column) { return CellText(row, column); });
        // Rows past the end answer -1.
        list_->SetRowIdSource(
            [this](int row) { return row < RowCount() ? IdOf(rows_[std::size_t(row)]) : -1; });
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { NotifySelectionChanged(); });
    }
    SetFrameTitle(QString::fromStdWString(kTitle));
}

CAccountManagerWnd::~CAccountManagerWnd() = default;

QString CAccountManagerWnd::CellText(int row, int column) const
{
    if (row < 0 || std::size_t(row) >= rows_.size())
        return QString();
    const UserRecord& user = rows_[std::size_t(row)];
    switch (column) {
    case 0:
        return FromAnsi(user.userid);
    case 1:
        return FromAnsi(user.realname);
    case 2:
        // Only isadmin == 1 shows the first text; for gender, only 0 does. Any other value shows
        // the second.
        return user.isadmin == 1 ? QStringLiteral("是") : QStringLiteral("否");
    case 3: {
        // A department id missing from the names shows an empty cell.
        const auto found = departmentNames_.find(user.departmentid);
        return found == departmentNames_.end() ? QString() : FromAnsi(found->second.c_str());
    }
    case 4:
        return user.gender == 0 ? QStringLiteral("男") : QStringLiteral("女");
    case 5:
        return FromAnsi(user.mobile);
    case 6:
        return FromAnsi(user.qq);
    case 7:
        return FromAnsi(user.birthday);
    case 8:
        return FromAnsi(user.email);
    case 9:
        return FromAnsi(user.address);
    default:
        return QString();
    }
}

void CAccountManagerWnd::SetDepartmentNames(std::unordered_map<int, std::string> names)
{
    departmentNames_ = std::move(names);
    Refresh();
}

void CAccountManagerWnd::LoadAccountList(std::vector<UserRecord> users)
{
    rows_ = std::move(users);
    for (UserRecord& user : rows_)
        std::memset(user.pwd, 0, sizeof user.pwd);
    Refresh();
}

void CAccountManagerWnd::PutUser(UserRecord user)
{
    // The old row goes before the new one is appended, so a login appears once and its row moves
    // to the end.
    std::erase_if(rows_, [&](const UserRecord& row) { return HasLogin(row, user.userid); });
    std::memset(user.pwd, 0, sizeof user.pwd);
    rows_.push_back(user);
    Refresh();
}

void CAccountManagerWnd::RemoveUser(const std::string& userid)
{
    std::erase_if(rows_, [&](const UserRecord& row) { return HasLogin(row, userid); });
    Refresh();
}

const UserRecord* CAccountManagerWnd::CurrentUser() const
{
    // With no list (Create failed) no user is ever current; with single selection, the first id is
    // the only one.
    const std::vector<int> highlighted = list_ ? list_->SelectedIds() : std::vector<int>();
    if (highlighted.empty())
        return nullptr;
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&](const UserRecord& row) { return IdOf(row) == highlighted.front(); });
    // Points into rows_, so it lasts only until the next change of the rows.
    return found == rows_.end() ? nullptr : &*found;
}

int CAccountManagerWnd::IdOf(const UserRecord& user) const
{
    const auto found = idsByLogin_.find(user.userid);
    return found == idsByLogin_.end() ? -1 : found->second;
}

void CAccountManagerWnd::Refresh()
{
    // try_emplace leaves known logins alone and gives a new one the map's size, so ids run 0, 1, 2
    // in order of first appearance and are never reused: load a,b → a=0, b=1; remove a, put c →
    // c=2.
    for (const UserRecord& user : rows_)
        idsByLogin_.try_emplace(user.userid, int(idsByLogin_.size()));
    if (list_)
        list_->SetItemCount(int(rows_.size()));
    // Called after the count changes, since the current user may just have gone.
    NotifySelectionChanged();
}
