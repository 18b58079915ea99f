// Departments and users from the main frame on a scratch database: the
// department tree, the users of a chosen subtree, the department and user
// commands, and an ordinary user who reaches none of it.
#include "AccountManagerWnd.h"
#include "ArrivalCount.h"
#include "ChangePwd.h"
#include "DBConnection.h"
#include "DBSession.h"
#include "DepartmentDialogs.h"
#include "DepartmentPane.h"
#include "DlgAddUser.h"
#include "Messages.h"
#include "Session.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "OnPrivateStack.h"
#include "SessionFixture.h"
#include "SkinListCtrl.h"
#include "ThreadCloser.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <set>

namespace {

// Fills the new-user dialog as a user types: `login` with the password
// Pw-1, the real name 孙悦, and the project of row `projectRow` ticked.
void FillNewUser(CDlgAddUser& d, const char* login, int projectRow)
{
    PumpUntil([&] { return d.ProjectsLoaded(); });
    d.EditBox(CDlgAddUser::kLoginName)->setText(QString::fromUtf8(login));
    d.EditBox(CDlgAddUser::kPassword)->setText(QStringLiteral("Pw-1"));
    d.EditBox(CDlgAddUser::kPasswordAgain)->setText(QStringLiteral("Pw-1"));
    d.EditBox(CDlgAddUser::kRealName)->setText(QStringLiteral("孙悦"));
    d.EditBox(CDlgAddUser::kMobile)->setText(QStringLiteral("139"));
    d.EditBox(CDlgAddUser::kQq)->setText(QStringLiteral("1"));
    d.ProjectList()->topLevelItem(projectRow)->setCheckState(0, Qt::Checked);
}

// Answers every modal dialog of type Dialog that opens while it lives:
// `fill` types into it, then OK is clicked, once per dialog. A dialog that
// told the user something after OK (it refused the texts, or its save
// failed) is cancelled, so that the test goes on.
template <class Dialog>
class ModalAnswer {
public:
    ModalAnswer(const MessageBoxRecorder& boxes, std::function<void(Dialog&)> fill)
    {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this, &boxes, fill] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (answered_.insert(dialog).second) {
                ++opened;
                fill(*dialog);
                boxesAtOk_ = boxes.Calls().size();
                dialog->OkButton()->click();
            }
            if (boxes.Calls().size() > boxesAtOk_)
                dialog->reject();
        });
        poll_.start();
    }
    int opened = 0;

private:
    QTimer poll_;
    std::set<const void*> answered_;
    std::size_t boxesAtOk_ = 0;
};

class Accounts : public SessionFixture {
protected:
    CAccountManagerWnd* Window() const { return AccountWindow(); }
    bool SignInAdministrator()
    {
        return SignIn("admin") && PumpUntil([&] { return !DepartmentTexts().empty(); });
    }
    // Signs in with 竞价组 chosen in the tree, which another administrator
    // then deletes: the tree shown is stale.
    bool ChooseADepartmentAColleagueDeletes()
    {
        db->Exec("insert into department (ID, departmentname, parentid) values (3, '竞价组', 2)");
        if (!SignInAdministrator() || !Choose("推广部", {"nobody", "staff"}) || !Choose("竞价组", {}))
            return false;
        db->Exec("delete from department where ID=3");
        return true;
    }
    void Key(Qt::Key key)
    {
        QTest::keyClick(Window()->List(), key);
        QCoreApplication::processEvents();
    }
    // The logins of the highlighted rows.
    std::vector<std::string> Highlighted() const
    {
        std::vector<std::string> logins;
        for (int row : Window()->List()->SelectedRows())
            logins.push_back(Window()->CellText(row, 0).toStdString());
        return logins;
    }
    std::string Current() const
    {
        const UserRecord* user = Window()->CurrentUser();
        return user ? user->userid : "";
    }
    std::wstring LastBox() const { return boxes.Calls().empty() ? std::wstring() : boxes.Calls().back().text; }
    bool BoxSays(const char* text)
    {
        const std::wstring wanted = QString::fromUtf8(text).toStdWString();
        return PumpUntil([&] { return LastBox() == wanted; });
    }
    // 修改资料 on the highlighted account: takes its administrator flag and
    // fills what the form needs. How many edit dialogs opened.
    int MakeTheHighlightedAnOrdinaryUser()
    {
        ModalAnswer<CDlgAddUser> answer(boxes, [](CDlgAddUser& d) {
            PumpUntil([&] { return d.ProjectsLoaded(); });
            d.NormalUserButton()->click();
            d.EditBox(CDlgAddUser::kMobile)->setText(QStringLiteral("138"));
            d.EditBox(CDlgAddUser::kQq)->setText(QStringLiteral("1"));
        });
        frame->OnCommand(31412);
        return answer.opened;
    }
    // A failure's box: its own text first, the reason under it.
    // Whether a Yes/No question with this text was asked.
    bool Asked(const std::wstring& question) const
    {
        return std::any_of(boxes.Calls().begin(), boxes.Calls().end(), [&](const MessageBoxCall& call) {
            return call.text == question && call.type == MB_YESNO;
        });
    }
    bool BoxTells(const char* headline, const char* reason = "")
    {
        const std::wstring wanted = QString::fromUtf8(headline).toStdWString() + L"\n";
        const std::wstring because = QString::fromUtf8(reason).toStdWString();
        return PumpUntil([&] {
            const std::wstring box = LastBox();
            return box.rfind(wanted, 0) == 0 && box.size() > wanted.size() &&
                   box.find(because, wanted.size()) != std::wstring::npos;
        });
    }
};

TEST_F(Accounts, TheUsersOfTheChosenSubtreeShowAndTheLastOfQuickChoicesWins)
{
    ASSERT_TRUE(SignInAdministrator());
    EXPECT_EQ(DepartmentTexts(), (std::vector<std::string>{"总经办", "  推广部"}));
    EXPECT_EQ(Window(), nullptr);  // the tree's build opens nothing

    ASSERT_TRUE(Choose("总经办", {"admin", "nobody", "staff"}));
    CAccountManagerWnd* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("部门用户管理"));
    EXPECT_EQ(window->CellText(2, 1), QStringLiteral("张丽"));
    EXPECT_EQ(window->CellText(0, 2), QStringLiteral("是"));
    EXPECT_EQ(window->CellText(2, 2), QStringLiteral("否"));
    EXPECT_EQ(window->CellText(2, 3), QStringLiteral("推广部"));
    EXPECT_EQ(window->CellText(0, 3), QStringLiteral("总经办"));
    EXPECT_FALSE(window->HasSelection());
    Click("staff");
    frame->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/account-window.png"));

    for (int pick = 0; pick < 20; ++pick) {
        frame->DepartmentTree()->SelectItem(Department(pick % 2 ? "推广部" : "总经办"));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(PumpUntil([&] { return Logins() == std::vector<std::string>{"nobody", "staff"}; }));
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(Logins(), (std::vector<std::string>{"nobody", "staff"}));
}

TEST_F(Accounts, DepartmentsAreCreatedRenamedAndDeletedUnlessUsersRemain)
{
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    {
        ModalAnswer<CAddDepartment> answer(boxes, [](CAddDepartment& d) { d.NameEdit()->setText(QStringLiteral("媒体组")); });
        frame->OnCommand(31311);
        EXPECT_EQ(answer.opened, 1);
    }
    EXPECT_EQ(DepartmentTexts(), (std::vector<std::string>{"总经办", "  推广部", "    媒体组"}));
    EXPECT_EQ(db->One("select parentid from department where departmentname='媒体组'"), "2");

    ASSERT_TRUE(Choose("媒体组", {}));
    {
        ModalAnswer<CUpdateDepartment> answer(boxes, [](CUpdateDepartment& d) { d.NameEdit()->setText(QStringLiteral("竞价组")); });
        frame->OnCommand(31312);
    }
    EXPECT_EQ(DepartmentTexts(), (std::vector<std::string>{"总经办", "  推广部", "    竞价组"}));
    EXPECT_EQ(db->One("select count(*) from department where departmentname='竞价组'"), "1");

    boxes.SetAnswer(IDYES);
    frame->OnCommand(31399);
    EXPECT_TRUE(Asked(L"是否要删除部门“竞价组”？"));
    ASSERT_TRUE(PumpUntil([&] { return DepartmentTexts().size() == 2; }));
    EXPECT_EQ(db->One("select count(*) from department"), "2");
    EXPECT_FALSE(frame->Snapshot().departmentItemIsRoot);

    // 推广部 still has its users: it stays, and the user is told.
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    frame->OnCommand(31399);
    EXPECT_TRUE(BoxTells("删除部门失败！", "该部门或其下级部门中还有用户，不能删除")) << QString::fromStdWString(LastBox()).toStdString();
    EXPECT_EQ(DepartmentTexts(), (std::vector<std::string>{"总经办", "  推广部"}));
    EXPECT_EQ(db->One("select count(*) from department"), "2");
}

// A delete that could not run is told as a failure, not as users that
// remain, also for a department that has some.
TEST_F(Accounts, ADeleteWithoutTheSessionsAccountFailsAndSaysSo)
{
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    SetDbAccount("", "", "");
    boxes.SetAnswer(IDYES);
    frame->OnCommand(31399);
    EXPECT_TRUE(BoxTells("删除部门失败！")) << QString::fromStdWString(LastBox()).toStdString();
    EXPECT_EQ(DepartmentTexts(), (std::vector<std::string>{"总经办", "  推广部"}));
    EXPECT_EQ(db->One("select count(*) from department"), "2");
}

// A rename that stored nothing keeps the old name, whether the department
// went meanwhile (said first: a retry cannot mend it) or the session's
// account is incomplete (the dialog's own failure text).
TEST_F(Accounts, ARenameThatStoredNothingSaysSoAndKeepsTheName)
{
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    const struct {
        const char* cause;
        std::function<void()> arrange;
        const wchar_t* headline;
        const wchar_t* reason;
    } causes[] = {
        {"the department was deleted", [&] { db->Exec("delete from department where ID=2"); },
         L"将部门“推广部”改名为“竞价组”失败：", L"部门“推广部”已被删除"},
        {"the session's account is incomplete", [] { SetDbAccount("", "", ""); }, L"保存部门失败，请稍后重试！", L""},
    };
    for (const auto& [cause, arrange, headline, reason] : causes) {
        arrange();
        const std::size_t before = boxes.Calls().size();
        {
            ModalAnswer<CUpdateDepartment> answer(
                boxes, [](CUpdateDepartment& d) { d.NameEdit()->setText(QStringLiteral("竞价组")); });
            frame->OnCommand(31312);
            EXPECT_EQ(answer.opened, 1) << cause;
        }
        ASSERT_EQ(boxes.Calls().size(), before + 1) << cause;
        EXPECT_EQ(LastBox().rfind(std::wstring(headline) + L"\n", 0), 0u) << cause;
        EXPECT_NE(LastBox().find(reason), std::wstring::npos) << cause;
        EXPECT_EQ(DepartmentTexts(), (std::vector<std::string>{"总经办", "  推广部"})) << cause;
    }
    EXPECT_EQ(db->One("select count(*) from department where departmentname='竞价组'"), "0");
}

// A department chosen while another one's delete runs stays highlighted
// and chosen when that delete ends, and the commands act on it.
TEST_F(Accounts, ADeleteLeavesTheDepartmentChosenMeanwhile)
{
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    {
        ModalAnswer<CAddDepartment> answer(boxes, [](CAddDepartment& d) { d.NameEdit()->setText(QStringLiteral("媒体组")); });
        frame->OnCommand(31311);
    }
    ASSERT_TRUE(Choose("媒体组", {}));

    CMyMFCShellTreeCtrl* tree = frame->DepartmentTree();
    for (int page = 0; page < frame->NavigationBar()->PageCount(); ++page)
        if (frame->NavigationBar()->PageLabel(page) == QStringLiteral("用户部门管理"))
            frame->NavigationBar()->ChoosePage(page);
    QTreeWidgetItem* promotion = tree->findItems(QStringLiteral("推广部"), Qt::MatchExactly | Qt::MatchRecursive).front();
    boxes.SetAnswer(IDYES);
    frame->OnCommand(31399);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(promotion).center());
    ASSERT_TRUE(PumpUntil([&] { return DepartmentTexts().size() == 2; }));
    EXPECT_EQ(db->One("select count(*) from department where departmentname='媒体组'"), "0");
    EXPECT_EQ(tree->GetSelectedItem(), Department("推广部"));
    EXPECT_TRUE(promotion->isSelected());
    EXPECT_TRUE(PumpUntil([&] { return Logins() == std::vector<std::string>{"nobody", "staff"}; }));

    {
        ModalAnswer<CUpdateDepartment> answer(boxes, [](CUpdateDepartment& d) { d.NameEdit()->setText(QStringLiteral("市场部")); });
        frame->OnCommand(31312);
    }
    EXPECT_EQ(db->One("select departmentname from department where ID=2"), "市场部");
}

// With the account window showing, one click on the home tab shows it:
// the navigation page that tab shows leads the ribbon nowhere else.
TEST_F(Accounts, OneClickOnTheHomeTabShowsIt)
{
    ASSERT_TRUE(SignInAdministrator());
    auto* tabs = frame->Ribbon()->findChild<QTabBar*>(QStringLiteral("RibbonTabs"));
    const auto clickTab = [&](int category) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(category - 1).center());
    };
    clickTab(6);
    ASSERT_TRUE(PumpUntil([&] { return Window() && frame->MdiArea()->activeSubWindow() == Window(); }));
    ASSERT_EQ(frame->NavigationBar()->PageLabel(frame->NavigationBar()->ActivePage()), QStringLiteral("用户部门管理"));
    clickTab(1);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(frame->Ribbon()->ActiveCategory(), 1);
    EXPECT_EQ(frame->RibbonCategory(), 1);
    EXPECT_EQ(frame->NavigationBar()->ActivePage(), 0);
}

TEST_F(Accounts, AnEmptyDepartmentTableLetsTheAdministratorStartIt)
{
    db->Exec("delete from department");
    ASSERT_TRUE(SignIn("admin"));
    ModalAnswer<CAddDepartment> answer(boxes, [](CAddDepartment& d) { d.NameEdit()->setText(QStringLiteral("总部")); });
    PumpUntil([] { return false; }, 300);
    frame->OnCommand(31311);
    EXPECT_EQ(DepartmentTexts(), (std::vector<std::string>{"总部"}));
    EXPECT_EQ(db->One("select parentid from department"), "0");
}

TEST_F(Accounts, UsersAreAddedEditedRekeyedAndDeletedFromTheFrame)
{
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));

    // No row clicked: the commands say so.
    frame->OnCommand(31412);
    SendMessage(frame->Handle(), WM_ACCOUNT_EDIT_REQUEST);
    EXPECT_EQ(LastBox(), L"请选择修改的账号！");

    {
        ModalAnswer<CDlgAddUser> answer(boxes, [](CDlgAddUser& d) { FillNewUser(d, "sunyue", 1); });
        frame->OnCommand(31313);
    }
    EXPECT_EQ(LastBox(), L"添加成功！");
    EXPECT_EQ(Logins(), (std::vector<std::string>{"nobody", "staff", "sunyue"}));
    EXPECT_EQ(db->One("select concat(departmentid, usertype, groupid, pwd) from user where userid='sunyue'"), "211Pw-1");

    Click("staff");
    {
        ModalAnswer<CDlgAddUser> answer(boxes, [](CDlgAddUser& d) {
            PumpUntil([&] { return d.ProjectsLoaded(); });
            d.EditBox(CDlgAddUser::kRealName)->setText(QStringLiteral("张丽丽"));
            d.EditBox(CDlgAddUser::kMobile)->setText(QStringLiteral("139"));
            d.EditBox(CDlgAddUser::kQq)->setText(QStringLiteral("2"));
        });
        SendMessage(frame->Handle(), WM_ACCOUNT_EDIT_REQUEST);
    }
    EXPECT_EQ(LastBox(), L"修改成功！");
    EXPECT_EQ(Logins(), (std::vector<std::string>{"nobody", "sunyue", "staff"}));
    EXPECT_EQ(db->One("select concat(realname, '/', pwd, '/', departmentid, '/', mobile) from user where userid='staff'"),
              "张丽丽/x/2/139");

    Click("sunyue");
    {
        ModalAnswer<CChangePwd> answer(boxes, [](CChangePwd& d) {
            d.Edit(CChangePwd::kOldPassword)->setText(QStringLiteral("Pw-1"));
            d.Edit(CChangePwd::kNewPassword)->setText(QStringLiteral("Pw-2"));
            d.Edit(CChangePwd::kNewPasswordAgain)->setText(QStringLiteral("Pw-2"));
        });
        frame->OnCommand(31499);
    }
    EXPECT_EQ(LastBox(), L"修改密码成功！");
    EXPECT_EQ(db->One("select pwd from user where userid='sunyue'"), "Pw-2");

    boxes.SetAnswer(IDYES);
    frame->OnCommand(31413);
    EXPECT_TRUE(Asked(L"是否要删除账户“sunyue”？"));
    EXPECT_TRUE(BoxSays("删除账号成功！"));
    EXPECT_EQ(Logins(), (std::vector<std::string>{"nobody", "staff"}));
    EXPECT_EQ(db->One("select count(*) from user where userid='sunyue'"), "0");
    EXPECT_FALSE(Window()->HasSelection());
}

// Editing a user deleted meanwhile stores nothing: the dialog says so, and
// the frame never says "修改成功！".
TEST_F(Accounts, EditingAUserDeletedMeanwhileFails)
{
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    Click("staff");
    db->Exec("delete from user where userid='staff'");
    {
        ModalAnswer<CDlgAddUser> answer(boxes, [](CDlgAddUser& d) {
            PumpUntil([&] { return d.ProjectsLoaded(); });
            d.EditBox(CDlgAddUser::kMobile)->setText(QStringLiteral("139"));
            d.EditBox(CDlgAddUser::kQq)->setText(QStringLiteral("2"));
        });
        frame->OnCommand(31412);
        EXPECT_EQ(answer.opened, 1);
    }
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(LastBox().rfind(L"保存账号失败（该账号可能已被删除），请检查后重试！\n", 0), 0u);
    EXPECT_EQ(db->One("select count(*) from user where userid='staff'"), "0");
}

// The commands act on the highlighted user, whatever moved the highlight or
// the rows: a click, the arrow keys, a reload, a save that moves the row to
// the end. A user that goes takes the highlight along.
TEST_F(Accounts, EditAndDeleteActOnTheHighlightedUser)
{
    using Names = std::vector<std::string>;
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("总经办", {"admin", "nobody", "staff"}));
    Click("admin");
    EXPECT_EQ(Current(), "admin");
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    EXPECT_EQ(Highlighted(), Names{});
    EXPECT_EQ(Current(), "");
    ASSERT_TRUE(Choose("总经办", {"admin", "nobody", "staff"}));
    EXPECT_EQ(Current(), "");

    Click("admin");
    Key(Qt::Key_Down);
    EXPECT_EQ(Highlighted(), Names{"nobody"});
    EXPECT_EQ(Current(), "nobody");
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    EXPECT_EQ(Highlighted(), Names{"nobody"});
    ASSERT_TRUE(Choose("总经办", {"admin", "nobody", "staff"}));
    EXPECT_EQ(Highlighted(), Names{"nobody"});

    // Saves the current user with a new QQ number; the login the dialog showed.
    auto edit = [&](const char* qq) {
        std::string shown;
        ModalAnswer<CDlgAddUser> answer(boxes, [&](CDlgAddUser& d) {
            PumpUntil([&] { return d.ProjectsLoaded(); });
            shown = d.EditBox(CDlgAddUser::kLoginName)->text().toStdString();
            d.EditBox(CDlgAddUser::kRealName)->setText(QStringLiteral("王五"));
            d.EditBox(CDlgAddUser::kMobile)->setText(QStringLiteral("138"));
            d.EditBox(CDlgAddUser::kQq)->setText(QString::fromLatin1(qq));
            d.ProjectList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        });
        frame->OnCommand(31412);
        return shown;
    };
    EXPECT_EQ(edit("71"), "nobody");
    EXPECT_EQ(LastBox(), L"修改成功！");
    EXPECT_EQ(Logins(), (Names{"admin", "staff", "nobody"}));
    EXPECT_EQ(Highlighted(), Names{"nobody"});
    EXPECT_EQ(Current(), "nobody");
    EXPECT_EQ(db->One("select group_concat(userid) from user where qq='71'"), "nobody");

    // The keyboard goes on from the row's new place.
    Key(Qt::Key_Up);
    EXPECT_EQ(Highlighted(), Names{"staff"});
    EXPECT_EQ(edit("72"), "staff");
    EXPECT_EQ(Logins(), (Names{"admin", "nobody", "staff"}));
    EXPECT_EQ(Highlighted(), Names{"staff"});
    EXPECT_EQ(db->One("select group_concat(userid) from user where qq='72'"), "staff");

    boxes.SetAnswer(IDYES);
    frame->OnCommand(31413);
    EXPECT_TRUE(BoxSays("删除账号成功！"));
    EXPECT_EQ(db->One("select group_concat(userid order by userid) from user"), "admin,nobody");
    EXPECT_EQ(Logins(), (Names{"admin", "nobody"}));
    EXPECT_EQ(Highlighted(), Names{});
    EXPECT_FALSE(Window()->HasSelection());
    SendMessage(frame->Handle(), WM_ACCOUNT_EDIT_REQUEST);
    EXPECT_EQ(LastBox(), L"请选择修改的账号！");
}

TEST_F(Accounts, LosingOnesOwnAdministratorFlagReloadsTheSession)
{
    db->Exec("update user set isadmin=1 where userid='nobody'");  // the organisation keeps one
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("总经办", {"admin", "nobody", "staff"}));
    Click("admin");
    MakeTheHighlightedAnOrdinaryUser();
    EXPECT_EQ(db->One("select concat(isadmin, pwd) from user where userid='admin'"), "0x");
    ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn() && !frame->Session().administrator; }));
    EXPECT_EQ(frame->DepartmentTree(), nullptr);
    EXPECT_STREQ(frame->Session().user.pwd, "");  // the fixture signs in without one; the edit brought none
    PumpUntil([&] { return Window() == nullptr; });
    EXPECT_EQ(Window(), nullptr);
}

// The repro: the only administrator, signed in, deletes the own account,
// or makes it an ordinary one. Both are refused with a message, and the
// organisation keeps its administrator.
TEST_F(Accounts, TheOrganisationKeepsItsAdministrator)
{
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("总经办", {"admin", "nobody", "staff"}));
    Click("admin");
    boxes.SetAnswer(IDYES);
    const std::size_t before = boxes.Calls().size();
    frame->OnCommand(31413);
    ASSERT_EQ(boxes.Calls().size(), before + 1) << "a question was asked";
    EXPECT_EQ(LastBox(), L"不能删除当前登录的账户！");
    EXPECT_EQ(MakeTheHighlightedAnOrdinaryUser(), 1);
    EXPECT_TRUE(BoxTells("修改账户“admin”的资料失败：",
                         QString::fromWCharArray(kLastAdministrator).toUtf8().constData()))
        << QString::fromStdWString(LastBox()).toStdString();
    EXPECT_NE(LastBox(), L"修改成功！");
    EXPECT_EQ(db->One("select group_concat(userid) from user where isadmin=1"), "admin");
    EXPECT_TRUE(frame->Session().administrator);
    EXPECT_EQ(Logins(), (std::vector<std::string>{"admin", "nobody", "staff"}));
}

// Another administrator has just deleted 竞价组 while this one adds a
// department or a user to it: both are refused, told by the department's
// name, and nothing is stored under it.
TEST_F(Accounts, WritesUnderADepartmentDeletedMeanwhileAreRefusedByName)
{
    ASSERT_TRUE(ChooseADepartmentAColleagueDeletes());
    {
        ModalAnswer<CAddDepartment> answer(boxes,
                                           [](CAddDepartment& d) { d.NameEdit()->setText(QStringLiteral("媒体组")); });
        frame->OnCommand(31311);
        EXPECT_EQ(answer.opened, 1);
    }
    EXPECT_TRUE(BoxTells("创建部门“媒体组”失败：", "部门“竞价组”已被删除"))
        << QString::fromStdWString(LastBox()).toStdString();
    {
        ModalAnswer<CDlgAddUser> answer(boxes, [](CDlgAddUser& d) { FillNewUser(d, "orphan1", 0); });
        frame->OnCommand(31313);
        EXPECT_EQ(answer.opened, 1);
    }
    EXPECT_TRUE(BoxTells("新建账户“orphan1”失败：", "部门“竞价组”已被删除"))
        << QString::fromStdWString(LastBox()).toStdString();
    EXPECT_EQ(db->One("select count(*) from department where parentid=3"), "0");
    EXPECT_EQ(db->One("select count(*) from user where userid='orphan1'"), "0");
    EXPECT_EQ(db->Orphans(), 0);
}

// A department another administrator deleted, still shown in a stale tree:
// the delete says so, and the tree is loaded anew, with what the colleague
// added meanwhile.
TEST_F(Accounts, DeletingADepartmentDeletedMeanwhileSaysSoAndRefreshesTheTree)
{
    ASSERT_TRUE(ChooseADepartmentAColleagueDeletes());
    db->Exec("insert into department (ID, departmentname, parentid) values (4, '媒体组', 1)");
    boxes.SetAnswer(IDYES);
    frame->OnCommand(31399);
    EXPECT_TRUE(Asked(L"是否要删除部门“竞价组”？"));
    EXPECT_TRUE(PumpUntil([&] { return LastBox().find(L"部门“竞价组”已被删除") != std::wstring::npos; }))
        << QString::fromStdWString(LastBox()).toStdString();
    EXPECT_TRUE(PumpUntil([&] { return DepartmentTexts() == std::vector<std::string>{"总经办", "  推广部", "  媒体组"}; }));
    EXPECT_EQ(db->One("select count(*) from department"), "3");
}

TEST_F(Accounts, AnOrdinaryUserReachesNoneOfIt)
{
    ASSERT_TRUE(SignIn("staff"));
    int dialogs = 0;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++dialogs;
            modal->close();
        }
    });
    poll.start();
    for (unsigned int id : {31311u, 31312u, 31313u, 31399u, 31412u, 31413u, 31499u})
        frame->OnCommand(id);
    PostMessage(frame->Handle(), WM_RIBBON_CATEGORY_CHANGED, 6);
    PostMessage(frame->Handle(), WM_DEPARTMENT_TREE_SELECTED, 1);
    PostMessage(frame->Handle(), WM_ACCOUNT_EDIT_REQUEST);
    PostMessage(frame->Handle(), WM_DEPARTMENTS_LOADED, 0, frame->Session().generation,
                MakePayload(std::vector<DepartmentRecord>{{1, "x", 0}}));
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(frame->DepartmentTree(), nullptr);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(db->One("select count(*) from department"), "2");
}

// The window closes while users load; the frame goes while a load is held
// by a locked table, without waiting for it: the closer thread joins the
// load once the table is free, and what the load posts then arrives nowhere.
TEST_F(Accounts, TheWindowAndTheFrameCloseWhileUsersLoad)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
    frame->DepartmentTree()->SelectItem(Department("总经办"));
    QCoreApplication::processEvents();
    Window()->close();
    PumpUntil([&] { return Window() == nullptr; }, 300);
    EXPECT_EQ(Window(), nullptr);

    ArrivalCount loaded(WM_ACCOUNTS_LOADED);
    db->Exec("lock tables user write");
    frame->DepartmentTree()->SelectItem(Department("推广部"));
    const auto held = [&] { return db->Running("select userid,departmentid"); };
    ASSERT_TRUE(PumpUntil([&] { return held() == 1; }));
    {
        // Frees the table if the frame waits for the load after all.
        std::promise<void> frameGone;
        auto freeing = std::async(std::launch::async, [&, gone = frameGone.get_future()] {
            if (gone.wait_for(20s) == std::future_status::timeout)
                db->Exec("unlock tables");
        });
        frame.reset();
        frameGone.set_value();
    }
    EXPECT_EQ(held(), 1) << "the frame waited for the load";
    db->Exec("unlock tables");
    closer::JoinHandedThreads();
    EXPECT_TRUE(db->WaitUntilGone("select userid,departmentid"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(loaded.count, 0);
}

// The department table is gone at sign-in: the user is told what and why,
// and so is the log pane; the tree stays empty.
TEST_F(Accounts, AFailedDepartmentLoadIsTold)
{
    db->Exec("rename table department to department_gone");
    BeginSignIn("admin");
    // A load of the sign-in: the session stays signed out, and the user signs in again.
    ASSERT_TRUE(BoxTells("无法加载数据，请重新登录。\n加载部门列表失败：", "department"));
    EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(L"加载部门列表失败------"); }));
    EXPECT_TRUE(DepartmentTexts().empty());
}

// On a MariaDB of the test's own, which it stops: the users of the
// department chosen before do not stay listed under the one chosen now, and
// the user learns why the list is empty.
using AccountsOutage = OnPrivateStack<Accounts>;

TEST_F(AccountsOutage, AFailedUsersLoadIsToldAndEmptiesTheList)
{
    ASSERT_TRUE(SignInAdministrator());
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));

    stack->StopMariaDb();
    frame->DepartmentTree()->SelectItem(Department("总经办"));
    ASSERT_TRUE(BoxTells("加载用户列表失败："));
    EXPECT_TRUE(Logins().empty());
    EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(L"加载用户列表失败------"); }));
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/account-users-load-failed.png")));

    stack->StartMariaDb();
    ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
}

// The demo organisation's departments, as the department tree shows them.
TEST(DemoDepartments, BuildTheirTree)
{
    REQUIRE_STACK(env);
    ScratchDatabase db(env);
    db.LoadDemo();
    std::vector<DepartmentRecord> departments;
    CDBSession().getDepartment(departments);
    CMyMFCShellTreeCtrl tree(CMyMFCShellTreeCtrl::kDepartmentTree);
    DepartmentPane pane;
    pane.SetTree(&tree);
    pane.Fill(departments);
    std::vector<std::string> texts;
    auto walk = [&](auto& self, HTREEITEM item, int depth) -> void {
        texts.push_back(std::string(std::size_t(depth) * 2, ' ') + tree.GetItemText(item).toStdString());
        for (HTREEITEM child : tree.GetChildItems(item))
            self(self, child, depth + 1);
    };
    for (HTREEITEM top : tree.GetChildItems(kNoTreeItem))
        walk(walk, top, 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"总经办", "  网络推广部", "    媒体运营组", "    竞价组", "  市场部"}));
    EXPECT_EQ(tree.GetItemText(pane.RootItem()), QStringLiteral("总经办"));
}

// A department naming itself as its parent is left out, not walked for ever.
TEST(DepartmentPaneTree, ADepartmentThatIsItsOwnParentIsLeftOut)
{
    CMyMFCShellTreeCtrl tree(CMyMFCShellTreeCtrl::kDepartmentTree);
    DepartmentPane pane;
    pane.SetTree(&tree);
    pane.Fill({{1, "top", 0}, {2, "self", 2}, {3, "child", 1}});
    EXPECT_EQ(tree.GetChildItems(kNoTreeItem).size(), 1u);
    EXPECT_EQ(pane.Names().size(), 2u);
}

} // namespace
