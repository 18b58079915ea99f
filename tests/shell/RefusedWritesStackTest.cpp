// Every write of the main frame's category, keyword, project, department,
// user and password commands against a database that refuses it (a trigger
// that signals, or a row deleted behind the program's back): the user is
// told in a box what was not saved and why, the log pane and the log file
// say the same, and what the program shows stays as the database has it.
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "CategoryEditDlg.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "AccountManagerDlg.h"
#include "AccountManagerWnd.h"
#include "ChangePwd.h"
#include "CodePage.h"
#include "DepartmentDialogs.h"
#include "DlgAddUser.h"
#include "DlgProject.h"
#include "FingerPrtManager.h"
#include "GroupUrlEditDlg.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "ProgressDlg.h"
#include "ProjectManagerFram.h"
#include "SkinListCtrl.h"
#include "StepBounds.h"
#include "TreeListCtrl.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// Each wait below for what a database write leads to is bounded by this count, passed as the limit
// to PumpUntil.
constexpr int kPatience = step_bounds::kDatabaseStep.count();

// Takes its vector by value and sorts the copy, so two lists with the same items in any order join
// to the same text. For example {"b","a"} gives "a;b", one item gives that item alone, and no
// items give the empty string.
std::string Joined(std::vector<std::string> items)
{
    std::sort(items.begin(), items.end());
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : ";") + item;
    return joined;
}

// The items of a list joined by Joined, in its order.
std::string Sorted(const std::string& list)
{
    // The split keeps every piece, empty ones too, because the loop runs while start is at most
    // the size. For example "b;a" finds ';' at index 1 and keeps "b". Next, find fails and min
    // gives 3, so it keeps "a" and start becomes 4, which ends the loop. Joined then gives "a;b".
    // A list with no ';', like the group URLs, stays one item.
    std::vector<std::string> items;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return Joined(items);
}

// Category fingerprints and keyword names come out of the models as ANSI text; they go through
// wide text so they compare with the UTF-8 literals in the expected lists.
std::string Utf8(const std::string& ansi) { return codepage::WideToUtf8(codepage::AnsiToWide(ansi)); }

// Declared ahead so RefusedWrite and TakenRight can hold pointers to its member functions.
class WriteCommands;

// What the program shows of what the write would have changed.
enum class Shown { kCategories, kKeywords, kGroupUrls, kProjects, kDepartments, kUsers };

// One refused write. The test runs a trigger built from refusedOn when it is set, and otherwise
// runs dropped as a statement of its own.
struct RefusedWrite {
    const char* label;
    const char* refusedOn;  // the statement a trigger refuses, or null
    const char* dropped;    // else the row deleted behind the program's back
    // Called on the running fixture through ->*. It drives the program's own UI, not the database.
    void (WriteCommands::*command)();
    const wchar_t* what;  // the write, as the box and the log name it
    // The last line of the box. It is also the log's reason unless logged is set.
    const wchar_t* reason;
    const wchar_t* logged;  // the log's reason, when it says more than the box
    Shown shown;
    const char* expected;  // what the program shows once it was told, items separated by ";"
    // The box's first line when the command has a text of its own (else
    // "<what>失败："), and its caption when it is not the program's title.
    const wchar_t* headline = nullptr;
    const wchar_t* caption = nullptr;

    // Makes gtest print just the label in place of the raw bytes of the struct.
    friend void PrintTo(const RefusedWrite& write, std::ostream* out) { *out << write.label; }
};

// The administrator signed in, with the projects window open.
class WriteCommands : public SessionFixture {
public:
    // The answer to the dialog is set up before Press, because the command opens the dialog while
    // it runs. opened then checks that exactly one dialog came up.
    void NewCategory()
    {
        Select("牙齿矫正");
        ModalAnswer<CCategoryEditDlg> dialog(Named(QStringLiteral("隐形矫正")));
        Press(31111);
        EXPECT_EQ(dialog.opened, 1);
    }
    void RenameCategory()
    {
        Select("种植牙");
        ModalAnswer<CCategoryEditDlg> dialog(Named(QStringLiteral("种植牙齿")));
        Press(31112);
        EXPECT_EQ(dialog.opened, 1);
    }
    // There is no dialog answer here. SetUp has already told boxes to answer IDYES to any question
    // the delete asks.
    void DeleteCategory()
    {
        Select("成人矫正");
        Press(31114);
    }
    void ClearKeywords()
    {
        Select("种植牙");
        ChooseFromTreeMenu(31116);
    }
    // The text holds 北京种植牙, which is already stored, and one new word. The refused import must
    // still leave the three stored keywords on show.
    void ImportKeywords()
    {
        Select("种植牙");
        ModalAnswer<CGroupUrlEditDlg> dialog([](CGroupUrlEditDlg& edit) {
            edit.Edit()->setPlainText(QStringLiteral("北京种植牙\n新词\n"));
            edit.OkButton()->click();
        });
        Press(31115);
        EXPECT_EQ(dialog.opened, 1);
    }
    void ChooseFingerprints()
    {
        Select("种植牙");
        ModalAnswer<CFingerPrtManager> dialog(CheckOnlyFingerprint(2));
        Press(31199);
        EXPECT_EQ(dialog.opened, 1);
    }
    void EditGroupUrls()
    {
        ModalAnswer<CGroupUrlEditDlg> dialog(GroupUrlsSetTo(QStringLiteral("ruihe.example")));
        Press(34111);
        EXPECT_EQ(dialog.opened, 1);
    }
    // Like the other dialog commands, a second opening of the dialog would fail the count check.
    void NewProject()
    {
        ModalAnswer<CDlgProject> dialog(ProjectNamed(QStringLiteral("华东区推广")));
        Press(32787);
        EXPECT_EQ(dialog.opened, 1);
    }
    // Waits for the dialog rather than checking at once. ASSERT_TRUE leaves only this helper, so
    // the test goes on and fails later on the box it expects.
    void EditProject()
    {
        ModalAnswer<CDlgProject> dialog(ProjectNamed(QStringLiteral("瑞禾口腔总院")));
        ChooseFromTreeMenu(32788);
        ASSERT_TRUE(PumpUntil([&] { return dialog.opened == 1; }));
    }
    // Acts on the project the tree menu targets. The cases name it 瑞禾口腔.
    void DeleteProject() { ChooseFromTreeMenu(32789); }
    void NewDepartment() { NameDepartment<CAddDepartment>(31311, QStringLiteral("媒体组")); }
    void RenameDepartment() { NameDepartment<CUpdateDepartment>(31312, QStringLiteral("市场部")); }
    // The department dialog of the command, below or on 推广部, saves the name.
    template <class D>
    void NameDepartment(unsigned int command, const QString& name)
    {
        ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
        // The fill always returns true, so OK is clicked on the first call, after the name is
        // typed.
        ModalAnswer<D> dialog(SavedOnce<D>([name](D& department) {
            department.NameEdit()->setText(name);
            return true;
        }));
        Press(command);
        EXPECT_EQ(dialog.opened, 1);
    }
    // 推广部 without its users, so that only the trigger refuses the delete.
    void DeleteDepartment()
    {
        ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
        // Moves the users straight in the database after the program has loaded them. The
        // program's list still shows them, which is what kDepartments and kUsers expect.
        db->Exec("update user set departmentid=1 where departmentid=2");
        Press(31399);
    }
    // The fill returns false until the dialog's projects have loaded. SavedOnce then tries again
    // on a later call, and the first project in the list is checked before OK.
    void NewUser()
    {
        ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
        ModalAnswer<CDlgAddUser> dialog(SavedOnce<CDlgAddUser>([](CDlgAddUser& add) {
            if (!add.ProjectsLoaded())
                return false;
            add.EditBox(CDlgAddUser::kLoginName)->setText(QStringLiteral("sunyue"));
            for (auto box : {CDlgAddUser::kPassword, CDlgAddUser::kPasswordAgain, CDlgAddUser::kRealName,
                             CDlgAddUser::kMobile, CDlgAddUser::kQq})
                add.EditBox(box)->setText(QStringLiteral("1"));
            add.ProjectList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
            return true;
        }));
        Press(31313);
        EXPECT_EQ(dialog.opened, 1);
    }
    // The boxes are filled on every try, but OK is clicked only once the projects have loaded.
    void EditUser()
    {
        ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
        Click("staff");
        ModalAnswer<CDlgAddUser> dialog(SavedOnce<CDlgAddUser>([](CDlgAddUser& edit) {
            for (auto box : {CDlgAddUser::kRealName, CDlgAddUser::kMobile, CDlgAddUser::kQq})
                edit.EditBox(box)->setText(QStringLiteral("1"));
            return edit.ProjectsLoaded();
        }));
        Press(31412);
        EXPECT_EQ(dialog.opened, 1);
    }
    void DeleteUser()
    {
        ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
        Click("staff");
        Press(31413);
    }
    // The same new password goes in both new-password boxes, so the save fails only because the
    // database refuses it.
    void ChangePassword()
    {
        ASSERT_TRUE(Choose("推广部", {"nobody", "staff"}));
        Click("staff");
        ModalAnswer<CChangePwd> dialog(SavedOnce<CChangePwd>([](CChangePwd& change) {
            change.Edit(CChangePwd::kOldPassword)->setText(QStringLiteral("x"));
            for (auto box : {CChangePwd::kNewPassword, CChangePwd::kNewPasswordAgain})
                change.Edit(box)->setText(QStringLiteral("Pw-2"));
            return true;
        }));
        Press(31499);
        EXPECT_EQ(dialog.opened, 1);
    }
    // 种植牙价格 is deleted behind the program's back; its level changes,
    // or it is deleted.
    void RaiseLevel() { CommandOnKeyword(2, WM_LIST_SET_LEVEL_HIGH); }
    // In RefusedWrites the row is already deleted, yet the monitor's model still lists it, so
    // CommandOnKeyword can still select it.
    void DeleteKeyword() { CommandOnKeyword(2, WM_LIST_DELETE); }

protected:
    // Stops early if the base fixture skipped or failed fatally, so nothing runs against a session
    // that is not there. It then waits until the active MDI window is the projects frame with its
    // three projects, and stores it in projects.
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SignIn("admin"));
        ASSERT_TRUE(OpenMonitor("种植牙"));
        frame->Ribbon()->SetActiveCategory(5);
        ASSERT_TRUE(PumpUntil([&] {
            projects = dynamic_cast<CProjectManagerFram*>(frame->MdiArea()->activeSubWindow());
            return projects && projects->Tree()->topLevelItemCount() == 3;
        }));
        boxes.SetAnswer(IDYES);
    }

    // Types the name into the first QLineEdit found in the dialog, then accepts it.
    static std::function<void(CCategoryEditDlg&)> Named(const QString& name)
    {
        return [name](CCategoryEditDlg& dialog) {
            dialog.findChild<QLineEdit*>()->setText(name);
            dialog.accept();
        };
    }
    // Does nothing while the dialog is hidden, so only a call made while it is visible fills it
    // and clicks OK.
    static std::function<void(CDlgProject&)> ProjectNamed(const QString& name)
    {
        return [name](CDlgProject& dialog) {
            if (!dialog.isVisible())
                return;
            dialog.Edit(CDlgProject::kProjectName)->setText(name);
            dialog.OkButton()->click();
        };
    }
    // Fills a dialog that saves before it ends (`fill` false: not ready
    // yet), clicks OK once, and closes it when its save has answered.
    template <class D>
    static std::function<void(D&)> SavedOnce(std::function<bool(D&)> fill)
    {
        // The flag sits in a shared_ptr so that every copy of the returned function sees the same
        // click. Its state lasts across calls. First call: fill, then click OK. Later calls:
        // reject only once OK is enabled again, which is taken as the save having answered.
        auto clicked = std::make_shared<bool>(false);
        return [clicked, fill](D& dialog) {
            if (*clicked) {
                if (dialog.OkButton()->isEnabled())
                    dialog.reject();
                return;
            }
            if (fill(dialog)) {
                *clicked = true;
                dialog.OkButton()->click();
            }
        };
    }
    // Gives null when the monitor of 种植牙 is gone or is not a CChildFrame. Callers check for this.
    CChildFrame* Monitor() const { return dynamic_cast<CChildFrame*>(frame->MonitorOf(Item("种植牙"))); }

    // The monitor's list command on the keyword `wordid` alone.
    void CommandOnKeyword(int wordid, unsigned int command)
    {
        // Selects every row with this id, then asserts that the selection is that id alone. The
        // message is posted, so the monitor handles it later, while PumpUntil runs the event loop.
        CChildFrame* monitor = Monitor();
        ASSERT_TRUE(monitor);
        CSkinListCtrl* list = monitor->List();
        for (int row = 0; row < monitor->Model().Count(); ++row)
            if (monitor->Model().IdAt(row) == wordid)
                list->selectRow(row);
        ASSERT_EQ(list->SelectedIds(), std::vector<int>{wordid});
        PostMessage(monitor->Handle(), command);
    }

    // Reads the current screen into the same sorted ";" form as the expected lists.
    std::string ShownNow(Shown shown) const
    {
        std::vector<std::string> items;
        switch (shown) {
        case Shown::kCategories:
            for (std::string line : TreeTexts()) {
                // Leading spaces are cut, then everything from the first '(' on. An indented line
                // with a bracketed suffix comes down to the bare name, which Item then looks up.
                line.erase(0, line.find_first_not_of(' '));
                line.erase(std::min(line.find('('), line.size()));
                const CategoryInfo* category = frame->Categories().Model().Find(Item(line));
                // A name that Item cannot find shows "?" inside its brackets, so the check fails
                // where it can be seen.
                items.push_back(line + "[" + (category ? Utf8(category->arrfingerprint) : "?") + "]");
            }
            break;
        case Shown::kKeywords:
            // With no monitor the list stays empty, so the text is "".
            if (CChildFrame* monitor = Monitor())
                for (const KeywordRow& row : monitor->Model().Rows())
                    items.push_back(Utf8(row.wordname) + ":" + std::to_string(row.wordtype));
            break;
        case Shown::kGroupUrls:
            items.push_back(frame->Session().groupUrls);
            break;
        case Shown::kProjects:
            for (int row = 0; row < projects->Tree()->topLevelItemCount(); ++row)
                items.push_back(projects->Tree()->topLevelItem(row)->text(0).toStdString());
            break;
        case Shown::kDepartments:
            for (std::string line : DepartmentTexts())
                items.push_back(line.erase(0, line.find_first_not_of(' ')));
            break;
        case Shown::kUsers:
            items = Logins();
            break;
        }
        return Joined(items);
    }

    // Set by the wait in SetUp. ShownNow reads the project tree from it.
    CProjectManagerFram* projects = nullptr;
};

class RefusedWrites : public WriteCommands, public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(RefusedWrites, AreToldLoggedAndLeaveWhatIsShownAsStored)
{
    const RefusedWrite& write = GetParam();
    // The trigger signals SQLSTATE 45000 with the text 'refused', so every trigger case gives
    // L"refused" as its reason.
    db->Exec(write.refusedOn ? std::string("create trigger refuse ") + write.refusedOn +
                                   " for each row signal sqlstate '45000' set message_text = 'refused'"
                             : std::string(write.dropped));
    (this->*write.command)();
    // A trigger's refusal is the server's: the sentence of its kind comes
    // first. A row gone is told in the program's own words alone.
    const std::wstring told = (write.headline ? std::wstring(write.headline) : std::wstring(write.what) + L"失败：") +
                              L"\n" + (write.refusedOn ? L"数据库拒绝执行该操作。\n" : L"") + write.reason;
    // Example: NewCategory is told "新建分类“隐形矫正”失败：\n数据库拒绝执行该操作。\nrefused", and RaiseLevel is told
    // "修改关键词重要级别失败：\n关键词已不存在". On failure the message shows the last box's text, or "no box".
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty() && boxes.Calls().back().text == told; }, kPatience))
        << (boxes.Calls().empty() ? std::string("no box") : QString::fromStdWString(boxes.Calls().back().text).toStdString());
    EXPECT_EQ(boxes.Calls().back().caption, write.caption ? write.caption : L"Vorn");
    // Example: "修改关键词重要级别失败------种植牙价格：关键词已不存在". Without logged, the box's reason is used.
    const std::wstring logged = std::wstring(write.what) + L"失败------" + (write.logged ? write.logged : write.reason);
    EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(logged); }, kPatience)) << QString::fromStdWString(logged).toStdString();
    // Not waited for: once the pane has the line, the log file is expected to have it too.
    EXPECT_TRUE(LogHas(codepage::WideToUtf8(logged))) << "the log file has the line too";
    // ShownNow is sorted by Joined, so the expected list goes through Sorted to match.
    EXPECT_TRUE(PumpUntil([&] { return ShownNow(write.shown) == Sorted(write.expected); }, kPatience))
        << ShownNow(write.shown);
}

// What the program shows when no write has gone through. The brackets hold each category's
// fingerprints, and empty brackets mean it has none.
constexpr char kCategories[] = "成人矫正[];牙齿矫正[3];瑞禾口腔[];种植牙[1,2]";
constexpr char kKeywords[] = "半口种植牙:0;北京种植牙:2;种植牙价格:1";
constexpr char kProjects[] = "别人的项目;瑞禾口腔;第二项目";
constexpr char kDepartments[] = "总经办;推广部";
constexpr char kUsers[] = "nobody;staff";
// Shared headline of the two department saves. Their caption stays the program's title.
constexpr wchar_t kDepartmentNotSaved[] = L"保存部门失败，请稍后重试！";
// Each refusedOn is spliced into "create trigger refuse ...". The two keyword cases delete row 2
// instead, and expect it to vanish from the list. Only the department and user deletes change the
// caption to 提示.
INSTANTIATE_TEST_SUITE_P(
    EachCommand, RefusedWrites,
    ::testing::Values(
        RefusedWrite{"NewCategory", "before insert on category", nullptr, &WriteCommands::NewCategory, L"新建分类“隐形矫正”",
                     L"refused", nullptr, Shown::kCategories, kCategories},
        RefusedWrite{"RenameCategory", "before update on category", nullptr, &WriteCommands::RenameCategory,
                     L"将分类“种植牙”改名为“种植牙齿”", L"refused", nullptr, Shown::kCategories, kCategories},
        RefusedWrite{"DeleteCategory", "before delete on category", nullptr, &WriteCommands::DeleteCategory, L"删除分类“成人矫正”",
                     L"refused", nullptr, Shown::kCategories, kCategories},
        RefusedWrite{"ClearKeywords", "before delete on word", nullptr, &WriteCommands::ClearKeywords,
                     L"清空分类“种植牙”的关键词", L"refused", nullptr, Shown::kKeywords, kKeywords},
        RefusedWrite{"ImportKeywords", "before insert on word", nullptr, &WriteCommands::ImportKeywords,
                     L"导入分类“种植牙”的关键词", L"refused", nullptr, Shown::kKeywords, kKeywords},
        RefusedWrite{"ChooseFingerprints", "before update on category", nullptr, &WriteCommands::ChooseFingerprints,
                     L"保存分类“种植牙”的信息指纹", L"refused", nullptr, Shown::kCategories, kCategories},
        RefusedWrite{"EditGroupUrls", "before update on project", nullptr, &WriteCommands::EditGroupUrls,
                     L"保存项目“瑞禾口腔”的集团网址", L"refused", nullptr, Shown::kGroupUrls,
                     "ruihekq.com\nruihe-dental.cn"},
        RefusedWrite{"NewProject", "before insert on project", nullptr, &WriteCommands::NewProject, L"新建项目“华东区推广”",
                     L"refused", nullptr, Shown::kProjects, kProjects},
        RefusedWrite{"EditProject", "before update on project", nullptr, &WriteCommands::EditProject, L"修改项目“瑞禾口腔”",
                     L"refused", nullptr, Shown::kProjects, kProjects},
        RefusedWrite{"DeleteProject", "before delete on project", nullptr, &WriteCommands::DeleteProject, L"删除项目“瑞禾口腔”",
                     L"refused", nullptr, Shown::kProjects, kProjects},
        RefusedWrite{"RaiseLevel", nullptr, "delete from word where wordid=2", &WriteCommands::RaiseLevel, L"修改关键词重要级别",
                     L"关键词已不存在", L"种植牙价格：关键词已不存在", Shown::kKeywords, "半口种植牙:0;北京种植牙:2"},
        RefusedWrite{"DeleteKeyword", nullptr, "delete from word where wordid=2", &WriteCommands::DeleteKeyword, L"删除关键词",
                     L"关键词已不存在", L"种植牙价格：关键词已不存在", Shown::kKeywords, "半口种植牙:0;北京种植牙:2"},
        RefusedWrite{"NewDepartment", "before insert on department", nullptr, &WriteCommands::NewDepartment,
                     L"创建部门“媒体组”", L"refused", nullptr, Shown::kDepartments, kDepartments, kDepartmentNotSaved},
        RefusedWrite{"RenameDepartment", "before update on department", nullptr, &WriteCommands::RenameDepartment,
                     L"将部门“推广部”改名为“市场部”", L"refused", nullptr, Shown::kDepartments, kDepartments,
                     kDepartmentNotSaved},
        RefusedWrite{"DeleteDepartment", "before delete on department", nullptr, &WriteCommands::DeleteDepartment,
                     L"删除部门“推广部”", L"refused", nullptr, Shown::kDepartments, kDepartments, L"删除部门失败！",
                     L"提示"},
        RefusedWrite{"NewUser", "before insert on user", nullptr, &WriteCommands::NewUser, L"新建账户“sunyue”",
                     L"refused", nullptr, Shown::kUsers, kUsers, L"保存账号失败（登录名可能已存在），请检查后重试！"},
        RefusedWrite{"EditUser", "before update on user", nullptr, &WriteCommands::EditUser, L"修改账户“staff”的资料",
                     L"refused", nullptr, Shown::kUsers, kUsers, L"保存账号失败（该账号可能已被删除），请检查后重试！"},
        RefusedWrite{"DeleteUser", "before delete on user", nullptr, &WriteCommands::DeleteUser, L"删除账户“staff”",
                     L"refused", nullptr, Shown::kUsers, kUsers, L"删除账号失败！", L"提示"},
        RefusedWrite{"ChangePassword", "before update on user", nullptr, &WriteCommands::ChangePassword,
                     L"修改账户“staff”的密码", L"refused", nullptr, Shown::kUsers, kUsers, L"修改密码失败！"}),
    [](const ::testing::TestParamInfo<RefusedWrite>& test) { return std::string(test.param.label); });

// A colleague deletes the signed-in administrator, demotes it, or takes its
// project out of its charge while it is signed in: each write is refused by
// name, nothing is written, and the sign-in dialog is offered.
struct TakenRight {
    // Each case makes one statement run as a colleague and then makes one write. The checks must
    // see the write refused and nothing stored.
    const char* label;
    const char* taken;  // the colleague's statement
    void (WriteCommands::*command)();
    const wchar_t* what;
    Shown shown;
    const char* expected;
    // Empty by default, so most log lines put the reason straight after the separator.
    const wchar_t* names = L"";  // the keywords the log names before the reason

    friend void PrintTo(const TakenRight& write, std::ostream* out) { *out << write.label; }
};

class TakenRights : public WriteCommands, public ::testing::WithParamInterface<TakenRight> {
protected:
    // The tables a write could change, as the server sums them up.
    std::string Tables() const { return Checksums("user, department, project, rule, category, word, urls"); }
};

TEST_P(TakenRights, RefuseEveryWriteByNameAndOfferTheSignIn)
{
    const TakenRight& write = GetParam();
    db->Exec(write.taken);
    const std::string before = Tables();
    // Checked before the command, so the dialog seen later was opened by the refusal.
    ASSERT_FALSE(frame->SignInDialog()->isVisible());
    (this->*write.command)();
    // The box names the write by what, inside fixed text that is the same for deletion and
    // demotion.
    const std::wstring told = L"您的账户已被删除或已不再是管理员，无法保存“" + std::wstring(write.what) + L"”，请重新登录。";
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty() && boxes.Calls().back().text == told; }, kPatience))
        << (boxes.Calls().empty() ? std::string("no box") : QString::fromStdWString(boxes.Calls().back().text).toStdString());
    EXPECT_TRUE(PumpUntil([&] { return frame->SignInDialog()->isVisible(); }, kPatience)) << "the sign-in is offered";
    // Example with names: "修改关键词重要级别失败------种植牙价格：账户“admin”已被删除，或已没有这项操作的权限".
    const std::wstring logged =
        std::wstring(write.what) + L"失败------" + write.names + L"账户“admin”已被删除，或已没有这项操作的权限";
    EXPECT_TRUE(PumpUntil([&] { return LogHas(codepage::WideToUtf8(logged)); }, kPatience))
        << QString::fromStdWString(logged).toStdString();
    // The same checksums before and after show that no table was changed.
    EXPECT_EQ(Tables(), before);
    EXPECT_TRUE(PumpUntil([&] { return ShownNow(write.shown) == Sorted(write.expected); }, kPatience))
        << ShownNow(write.shown);
}

constexpr char kDeleted[] = "delete from user where userid='admin'";
constexpr char kDemoted[] = "update user set isadmin=0 where userid='admin'";
// Demotes the administrator and changes projectincharge in one statement.
constexpr char kProjectTaken[] = "update user set isadmin=0, projectincharge='2' where userid='admin'";
// Every case keeps the displayed state as it was. RaiseLevelProjectTaken deletes no row, so all
// three keywords are still expected.
INSTANTIATE_TEST_SUITE_P(
    EachWrite, TakenRights,
    ::testing::Values(
        TakenRight{"NewDepartmentDeleted", kDeleted, &WriteCommands::NewDepartment, L"创建部门“媒体组”",
                   Shown::kDepartments, kDepartments},
        TakenRight{"NewUserDeleted", kDeleted, &WriteCommands::NewUser, L"新建账户“sunyue”", Shown::kUsers, kUsers},
        TakenRight{"DeleteUserDeleted", kDeleted, &WriteCommands::DeleteUser, L"删除账户“staff”", Shown::kUsers, kUsers},
        TakenRight{"NewProjectDeleted", kDeleted, &WriteCommands::NewProject, L"新建项目“华东区推广”", Shown::kProjects,
                   kProjects},
        TakenRight{"DeleteProjectDemoted", kDemoted, &WriteCommands::DeleteProject, L"删除项目“瑞禾口腔”",
                   Shown::kProjects, kProjects},
        TakenRight{"NewUserDemoted", kDemoted, &WriteCommands::NewUser, L"新建账户“sunyue”", Shown::kUsers, kUsers},
        TakenRight{"RenameDepartmentDemoted", kDemoted, &WriteCommands::RenameDepartment,
                   L"将部门“推广部”改名为“市场部”", Shown::kDepartments, kDepartments},
        TakenRight{"ImportKeywordsDeleted", kDeleted, &WriteCommands::ImportKeywords, L"导入分类“种植牙”的关键词",
                   Shown::kKeywords, kKeywords},
        TakenRight{"ImportKeywordsProjectTaken", kProjectTaken, &WriteCommands::ImportKeywords,
                   L"导入分类“种植牙”的关键词", Shown::kKeywords, kKeywords},
        TakenRight{"RaiseLevelProjectTaken", kProjectTaken, &WriteCommands::RaiseLevel, L"修改关键词重要级别",
                   Shown::kKeywords, kKeywords, L"种植牙价格："},
        TakenRight{"ChooseFingerprintsProjectTaken", kProjectTaken, &WriteCommands::ChooseFingerprints,
                   L"保存分类“种植牙”的信息指纹", Shown::kCategories, kCategories},
        TakenRight{"EditGroupUrlsDeleted", kDeleted, &WriteCommands::EditGroupUrls, L"保存项目“瑞禾口腔”的集团网址",
                   Shown::kGroupUrls, "ruihekq.com\nruihe-dental.cn"}),
    [](const ::testing::TestParamInfo<TakenRight>& test) { return std::string(test.param.label); });

} // namespace
