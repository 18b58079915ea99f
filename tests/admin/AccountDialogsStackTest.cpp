// The user, department and password dialogs against a scratch database:
// their checks in order, the texts they refuse, what they store, and a
// dialog that goes while its save still runs.
#include "ChangePwd.h"
#include "ColleagueUserChanges.h"
#include "DBConnection.h"
#include "DepartmentDialogs.h"
#include "DlgAddUser.h"
#include "FrameWrites.h"
#include "LogLineQueue.h"
#include "MessageBox.h"
#include "PumpUntil.h"
#include "ScratchDatabase.h"
#include "SerialWorker.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>

namespace {

// Turns a UTF-8 literal into the wide string that the recorder keeps for each box, so the texts
// compare equal.
std::wstring Wide(const char* utf8) { return QString::fromUtf8(utf8).toStdWString(); }

// Each test gets a scratch database seeded with three projects and one top department, and a
// started serial worker through which FrameWrites runs the dialogs' saves; boxes are read back
// from the recorder.
class AccountDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_STACK(env);
        db = std::make_unique<ScratchDatabase>(env);
        // Project ids 1, 2 and 11 are the list's rows 0, 1 and 2, and they show up in
        // projectincharge as "1;11" or "11;2".
        db->Exec("insert into project (projectid, projectname) values (1, '一号'), (2, '二号'), (11, '十一号')");
        db->Exec("insert into department (ID, departmentname, parentid) values (1, '总经办', 0)");
        ASSERT_TRUE(worker.Start());
    }
    // Joins the worker in TearDown, before the fixture's members, the database among them, are
    // destroyed.
    void TearDown() override { worker.Join(SerialWorker::kFinishBacklog); }

    // The last box's text, empty when none came.
    std::wstring LastBox() const { return boxes.Calls().empty() ? std::wstring() : boxes.Calls().back().text; }

    // Clicks OK and waits until the dialog ended or told something.
    template <class Dialog>
    void ClickOk(Dialog& dialog)
    {
        // Counting the boxes before the click tells a new box apart from one that an earlier case
        // left.
        const size_t before = boxes.Calls().size();
        dialog.OkButton()->click();
        // The save runs on the worker, so the click alone may not settle the dialog; events are
        // pumped until it hides or one more box is recorded.
        PumpUntil([&] { return !dialog.isVisible() || boxes.Calls().size() > before; });
    }

    std::unique_ptr<ScratchDatabase> db;
    SerialWorker worker;
    LogLineQueue log;
    FrameWrites writes{worker, 0, log};
    MessageBoxRecorder boxes;
};

// An add dialog of department 1, every box filled so that OK saves.
std::unique_ptr<CDlgAddUser> FilledAddDialog(FrameWrites& writes, const char* login)
{
    // Value-initialised record: every field is zero apart from the department set next.
    UserRecord user{};
    user.departmentid = 1;
    auto dialog = std::make_unique<CDlgAddUser>(nullptr, writes, CDlgAddUser::kAdd, user);
    // The project list fills after construction; rows can only be checked once it is loaded.
    PumpUntil([&] { return dialog->ProjectsLoaded(); });
    dialog->EditBox(CDlgAddUser::kLoginName)->setText(QString::fromUtf8(login));
    for (auto edit : {CDlgAddUser::kPassword, CDlgAddUser::kPasswordAgain})
        dialog->EditBox(edit)->setText(QStringLiteral("Pw-1"));
    dialog->EditBox(CDlgAddUser::kRealName)->setText(QStringLiteral("孙悦"));
    dialog->EditBox(CDlgAddUser::kMobile)->setText(QStringLiteral("13800000000"));
    dialog->EditBox(CDlgAddUser::kQq)->setText(QStringLiteral("12345"));
    // Rows 2 and 0 are projects 11 and 1; although checked out of order, they are stored as
    // "1;11".
    dialog->ProjectList()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    dialog->ProjectList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialog->show();
    return dialog;
}

// Each case breaks one field of a filled dialog; the box must be that field's message exactly, the
// dialog stays open, and no user row exists at the end.
TEST_F(AccountDialogs, AddUserChecksInTheirOrder)
{
    using Change = std::function<void(CDlgAddUser&)>;
    auto clear = [](CDlgAddUser::Edit edit) { return [edit](CDlgAddUser& d) { d.EditBox(edit)->clear(); }; };
    const std::pair<Change, const char*> cases[] = {
        {clear(CDlgAddUser::kLoginName), "请填写登录名！"},
        {clear(CDlgAddUser::kPassword), "请填写登录密码！"},
        {clear(CDlgAddUser::kPasswordAgain), "请填写确认密码！"},
        {clear(CDlgAddUser::kRealName), "请填写真实姓名！"},
        {clear(CDlgAddUser::kMobile), "请填写手机号码！"},
        {clear(CDlgAddUser::kQq), "请填写QQ！"},
        {[](CDlgAddUser& d) { d.EditBox(CDlgAddUser::kPasswordAgain)->setText(QStringLiteral("Pw-2")); }, "密码不一致！"},
        {[](CDlgAddUser& d) { d.NormalUserButton()->setChecked(false); }, "请选择权限！"},
        {[](CDlgAddUser& d) {
             for (int row = 0; row < d.ProjectList()->topLevelItemCount(); ++row)
                 d.ProjectList()->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
         },
         "请选择负责的项目！"},
    };
    for (const auto& [change, message] : cases) {
        auto dialog = FilledAddDialog(writes, "sunyue");
        // An earlier check wins: a second fault is not reported.
        dialog->EditBox(CDlgAddUser::kAddress)->setText(QString(200, QChar(0x4E00)));
        change(*dialog);
        ClickOk(*dialog);
        EXPECT_EQ(LastBox(), Wide(message));
        EXPECT_TRUE(dialog->isVisible()) << message;
    }
    // None of the nine cases reached the database.
    EXPECT_EQ(db->One("select count(*) from user"), "0");
}

// A text over its field's length or outside GBK gets a box and keeps the dialog open; a text that
// just fits is stored whole.
TEST_F(AccountDialogs, TextsTooLongOrOutsideGbkAreRefusedNotCut)
{
    using Change = std::function<void(CDlgAddUser&)>;
    auto set = [](CDlgAddUser::Edit edit, QString text) {
        return [edit, text](CDlgAddUser& d) { d.EditBox(edit)->setText(text); };
    };
    // The refused lengths are one past those that fit below: 32 against 31 for both login and real
    // name.
    const std::pair<Change, const char*> cases[] = {
        {set(CDlgAddUser::kLoginName, QString(32, u'u')), "登录名过长"},
        {set(CDlgAddUser::kRealName, QString(32, QChar(0x738B))), "真实姓名过长"},
        {set(CDlgAddUser::kRealName, QStringLiteral("王\U0001F600")), "真实姓名“王\U0001F600”中的字符“\U0001F600”无法保存"},
        {set(CDlgAddUser::kAddress, QStringLiteral("路\u0E01号")), "地址“路\u0E01号”中的字符“\u0E01”无法保存"},
        {set(CDlgAddUser::kMobile, QString(15, u'1')), "手机号码过长"},
        // A password is not shown in the box.
        {[](CDlgAddUser& d) {
             for (auto edit : {CDlgAddUser::kPassword, CDlgAddUser::kPasswordAgain})
                 d.EditBox(edit)->setText(QStringLiteral("Pw-\U0001F600"));
         },
         "登录密码中含有系统不支持的字符，请修改！"},
    };
    for (const auto& [change, message] : cases) {
        auto dialog = FilledAddDialog(writes, "sunyue");
        change(*dialog);
        ClickOk(*dialog);
        // rfind at position 0 tests only that the box starts with the message; anything after it
        // is not checked.
        EXPECT_EQ(LastBox().rfind(Wide(message), 0), 0u) << message;
        EXPECT_TRUE(dialog->isVisible()) << message;
    }
    // Just fitting: 31 bytes of login, 31 Chinese characters of name.
    auto dialog = FilledAddDialog(writes, std::string(31, 'u').c_str());
    // Raises the name to 31 Chinese characters, the longest the real name takes.
    dialog->EditBox(CDlgAddUser::kRealName)->setText(QString(31, QChar(0x738B)));
    ClickOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // char_length counts characters, so 31 shows that nothing was cut on the way in.
    EXPECT_EQ(db->One("select char_length(realname) from user where userid='" + std::string(31, 'u') + "'"), "31");
}

TEST_F(AccountDialogs, AProjectListTooLongForItsFieldIsRefused)
{
    // With 60 more projects, all 63 rows checked make a list longer than projectincharge holds.
    for (int id = 1000; id < 1060; ++id)
        db->Exec("insert into project (projectid, projectname) values (" + std::to_string(id) + ", 'p')");
    auto dialog = FilledAddDialog(writes, "sunyue");
    for (int row = 0; row < dialog->ProjectList()->topLevelItemCount(); ++row)
        dialog->ProjectList()->topLevelItem(row)->setCheckState(0, Qt::Checked);
    ClickOk(*dialog);
    // The save is refused with a box before any row is written.
    EXPECT_EQ(LastBox().rfind(Wide("负责的项目过长"), 0), 0u);
    EXPECT_EQ(db->One("select count(*) from user"), "0");
}

// Administrator and the second gender are chosen; the row shows the values the dialog fixes for
// usertype, groupid, telephone, postcode and disabled.
TEST_F(AccountDialogs, ANewUserIsStoredWithTheFixedDefaults)
{
    auto dialog = FilledAddDialog(writes, "sunyue");
    dialog->AdministratorButton()->click();
    dialog->Gender()->setCurrentIndex(1);
    ClickOk(*dialog);
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << LastBox();
    EXPECT_EQ(db->Rows("select departmentid, usertype, groupid, pwd, gender, telephone, postcode, disabled, isadmin, "
                       "projectincharge, realname from user where userid='sunyue'")[0],
              (std::vector<std::string>{"1", "1", "1", "Pw-1", "1", "", "", "0", "1", "1;11", "孙悦"}));
    // The dialog's own record holds the same project list after the save.
    EXPECT_EQ(std::string(dialog->Record().projectincharge), "1;11");
}

TEST_F(AccountDialogs, AFailedSaveKeepsTheDialogAndWhatWasTyped)
{
    // A user with the same login exists already, so the save of the new one fails.
    db->Exec("insert into user (userid, pwd) values ('sunyue', 'old')");
    auto dialog = FilledAddDialog(writes, "sunyue");
    ClickOk(*dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(LastBox().rfind(Wide("保存账号失败"), 0), 0u);
    EXPECT_EQ(dialog->EditBox(CDlgAddUser::kRealName)->text(), QStringLiteral("孙悦"));
    // The dialog stays as typed with OK enabled again, and the old row keeps its password.
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    EXPECT_EQ(db->One("select pwd from user"), "old");
}

// Opens the edit dialog on a record like the account window's, checks what it shows, then saves
// after the password changed in the database.
TEST_F(AccountDialogs, EditShowsTheUsersProjectsAndLeavesTheOtherColumns)
{
    db->Exec("insert into user (userid, departmentid, usertype, groupid, pwd, realname, telephone, postcode, disabled, "
             "isadmin, projectincharge, birthday) values "
             "('zhangli', 1, 7, 8, 'Secret-1', '张丽', '021-1', '200030', 1, 0, '11;2', '1988-07-21')");
    // The user as the account window lists it: all but the password.
    UserRecord shown{};
    std::strcpy(shown.userid, "zhangli");
    shown.departmentid = 1;
    shown.usertype = 7;
    shown.groupid = 8;
    std::strcpy(shown.realname, "\xD5\xC5\xC0\xF6");  // 张丽 in GBK
    std::strcpy(shown.projectincharge, "11;2");
    std::strcpy(shown.birthday, "1988-07-21");
    std::strcpy(shown.mobile, "139");
    std::strcpy(shown.qq, "27");
    std::strcpy(shown.telephone, "021-1");
    std::strcpy(shown.postcode, "200030");
    shown.disabled = 1;
    CDlgAddUser dialog(nullptr, writes, CDlgAddUser::kEdit, shown);
    PumpUntil([&] { return dialog.ProjectsLoaded(); });
    dialog.show();
    std::vector<Qt::CheckState> checks;
    for (int row = 0; row < 3; ++row)
        checks.push_back(dialog.ProjectList()->topLevelItem(row)->checkState(0));
    // Stored "11;2" checks rows 1 and 2, projects 2 and 11, and leaves row 0 unchecked.
    EXPECT_EQ(checks, (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Checked}));
    // In edit the login and password cannot be changed, and the password box is empty and masked.
    EXPECT_FALSE(dialog.EditBox(CDlgAddUser::kLoginName)->isEnabled());
    EXPECT_TRUE(dialog.EditBox(CDlgAddUser::kPassword)->text().isEmpty());
    EXPECT_FALSE(dialog.EditBox(CDlgAddUser::kPassword)->isEnabled());
    EXPECT_EQ(dialog.EditBox(CDlgAddUser::kPassword)->echoMode(), QLineEdit::Password);

    // The password changed elsewhere after the dialog opened.
    db->Exec("update user set pwd='Secret-2'");
    dialog.EditBox(CDlgAddUser::kRealName)->setText(QStringLiteral("张丽丽"));
    dialog.AdministratorButton()->click();
    ClickOk(dialog);
    // pwd stays "Secret-2" and birthday, telephone, postcode and disabled keep their values: the
    // save writes none of them.
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << LastBox();
    // The projects were left as shown: their list keeps its stored order.
    EXPECT_EQ(db->Rows("select pwd, realname, isadmin, departmentid, usertype, groupid, telephone, postcode, disabled, "
                       "projectincharge, birthday from user")[0],
              (std::vector<std::string>{"Secret-2", "张丽丽", "1", "1", "7", "8", "021-1", "200030", "1", "11;2",
                                        "1988-07-21"}));
}

// Another administrator changes the user while the edit dialog is open. OK
// saves the field typed and keeps that change, whether the dialog shows its
// column or not; OK with nothing changed writes nothing.
TEST_F(AccountDialogs, AnEditKeepsWhatAnotherAdministratorChangedMeanwhile)
{
    db->Exec("insert into department (ID, departmentname, parentid) values (2, '市场部', 1)");
    db->Exec("insert into user (userid, departmentid, pwd, realname, mobile, qq, telephone, isadmin, projectincharge, "
             "birthday) values ('admin2', 1, 'pw', '王五', '138', '27', '021-1', 1, '2', '1990-01-02')");
    // Opens the dialog on the user as the account window lists it.
    auto opened = [&] {
        std::vector<UserRecord> listed;
        // The record comes from the same query the account window uses, so it holds what that
        // listing holds.
        EXPECT_TRUE(CDBConnection().getUsersByDeptID(1, listed));
        EXPECT_EQ(listed.size(), 1u);
        auto dialog = std::make_unique<CDlgAddUser>(nullptr, writes, CDlgAddUser::kEdit, listed.at(0));
        PumpUntil([&] { return dialog->ProjectsLoaded(); });
        dialog->show();
        return dialog;
    };
    // Each change is a statement run after the dialog opened; its column must keep change.kept
    // while the typed address is saved.
    for (const ColleagueUserChange& change : ColleagueUserChanges(2)) {
        SCOPED_TRACE(change.name);
        // Puts the row back to one starting state before each case, so no case starts from the
        // previous case's change.
        db->Exec("update user set departmentid=1, isadmin=1, telephone='021-1', mobile='138', address=''");
        auto dialog = opened();
        db->Exec(change.meanwhile);
        dialog->EditBox(CDlgAddUser::kAddress)->setText(QStringLiteral("上海市1"));
        ClickOk(*dialog);
        ASSERT_EQ(dialog->result(), QDialog::Accepted) << QString::fromStdWString(LastBox()).toStdString();
        EXPECT_EQ(db->Rows(std::string("select ") + change.column + ", address from user")[0],
                  (std::vector<std::string>{change.kept, "上海市1"}));
    }

    auto dialog = opened();
    // These changes come after the dialog opened, so it still shows the values from before them.
    db->Exec("update user set departmentid=1, isadmin=0, telephone='021-3', mobile='137', qq='28'");
    // A checksum of the whole table is taken before and after; the typed note must not be stored,
    // nor any value shown by the dialog be written back over the changes.
    const auto before = db->Rows("checksum table user");
    dialog->EditBox(CDlgAddUser::kNote)->setText(QStringLiteral("备注不保存"));
    ClickOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << QString::fromStdWString(LastBox()).toStdString();
    EXPECT_EQ(db->Rows("checksum table user"), before);
}

// The project list is headed by what it lists. The dialog is kept for
// people to look at (build folder: artefacts/user-dialog.png).
TEST_F(AccountDialogs, TheProjectListIsHeadedByProjectName)
{
    std::unique_ptr<CDlgAddUser> dialog = FilledAddDialog(writes, "sunyue");
    // Column 0 holds the check boxes that FilledAddDialog set; column 1 holds the names.
    QTreeWidget& projects = *dialog->ProjectList();
    EXPECT_EQ(projects.headerItem()->text(1), QStringLiteral("项目名称"));
    QStringList names;
    for (int row = 0; row < projects.topLevelItemCount(); ++row)
        names.append(projects.topLevelItem(row)->text(1));
    EXPECT_EQ(names, QStringList({"一号", "二号", "十一号"}));

    // VORN_ARTEFACT_DIR is a compile-time string; mkpath makes the folder when it is missing.
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/user-dialog.png")));
}

// Add refuses blank, over-long, non-GBK, control and zero-width names; 127 characters are stored,
// and rename trims spaces around a name.
TEST_F(AccountDialogs, DepartmentsAreAddedAndRenamedWithTheirNamesChecked)
{
    CAddDepartment add(nullptr, writes, 1);
    add.show();
    // 128 characters are refused while 127 fit below; the ideographic space U+3000 counts as blank
    // like ASCII spaces, and positions in a box count characters from 1, so the tab is the third.
    const std::pair<QString, const char*> refused[] = {
        {QString(), "请输入部门！"},
        {QStringLiteral("   "), "请输入部门！"},
        {QStringLiteral("\u3000 \u3000"), "请输入部门！"},
        {QString(128, QChar(0x90E8)), "部门名称过长"},
        {QStringLiteral("部\U0001F600"), "部门名称“部\U0001F600”中的字符“\U0001F600”无法保存"},
        {QStringLiteral("市场\t部"), "“市场\t部”中的第3个字符（U+0009）是控制字符"},
        {QStringLiteral("零\u200B宽"), "部门名称“零\u200B宽”中的第2个字符（U+200B）无法保存"},
    };
    for (const auto& [name, message] : refused) {
        add.NameEdit()->setText(name);
        ClickOk(add);
        EXPECT_EQ(LastBox().rfind(Wide(message), 0), 0u) << message;
        EXPECT_TRUE(add.isVisible());
    }
    add.NameEdit()->setText(QString(127, QChar(0x90E8)));
    ClickOk(add);
    ASSERT_EQ(add.result(), QDialog::Accepted) << LastBox();
    const DepartmentRecord added = add.Department();
    // The new department's id is above the seeded department 1, and its parent is the id given to
    // the add dialog.
    EXPECT_GT(added.ID, 1);
    EXPECT_EQ(added.parentid, 1);
    // Joining char_length and parentid with '/' checks both in one query.
    EXPECT_EQ(db->One("select concat(char_length(departmentname), '/', parentid) from department where ID=" +
                      std::to_string(added.ID)),
              "127/1");

    CUpdateDepartment rename(nullptr, writes, added);
    // The rename dialog starts from the record that the add returned.
    EXPECT_EQ(rename.NameEdit()->text(), QString(127, QChar(0x90E8)));
    rename.show();
    // The leading U+3000 and the trailing space are trimmed; the apostrophe is stored as typed.
    rename.NameEdit()->setText(QStringLiteral("\u3000it's 市场部 "));
    ClickOk(rename);
    ASSERT_EQ(rename.result(), QDialog::Accepted);
    EXPECT_EQ(rename.Department().ID, added.ID);
    EXPECT_EQ(db->One("select departmentname from department where ID=" + std::to_string(added.ID)), "it's 市场部");
}

// A save in progress keeps the add dialog open on Cancel until it is done, then accepts it; the
// password dialog closes on Cancel and its change still lands.
TEST_F(AccountDialogs, CancelWaitsForARunningSaveExceptInThePasswordDialog)
{
    // The worker is held up, so the saves stay running.
    std::atomic<bool> release{false};
    // This first task on the serial worker spins until release, so every save posted after it
    // waits.
    worker.Post([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    CAddDepartment add(nullptr, writes, 1);
    add.show();
    add.NameEdit()->setText(QStringLiteral("新部门"));
    add.OkButton()->click();
    // OK is disabled while the save runs.
    EXPECT_TRUE(add.Saving());
    EXPECT_FALSE(add.OkButton()->isEnabled());
    // Cancel during a save leaves the add dialog shown.
    add.CancelButton()->click();
    EXPECT_TRUE(add.isVisible());

    db->Exec("insert into user (userid, pwd) values ('zhangli', 'old')");
    auto password = std::make_unique<CChangePwd>(nullptr, writes, "zhangli");
    password->show();
    for (auto box : {CChangePwd::kOldPassword, CChangePwd::kNewPassword, CChangePwd::kNewPasswordAgain})
        password->Edit(box)->setText(QStringLiteral("new"));
    // All three boxes get "new" first, then the old password is set to "old".
    password->Edit(CChangePwd::kOldPassword)->setText(QStringLiteral("old"));
    password->OkButton()->click();
    // Cancel right after OK closes the password dialog while its save is still queued.
    password->CancelButton()->click();
    EXPECT_FALSE(password->isVisible());
    // The dialog is destroyed before its save has run.
    password.reset();

    // Releasing the worker lets the department save finish; the add dialog then closes as
    // accepted.
    release = true;
    PumpUntil([&] { return !add.isVisible(); });
    EXPECT_EQ(add.result(), QDialog::Accepted);
    // Joining the worker runs the queued password change before the check below.
    worker.Join(SerialWorker::kFinishBacklog);
    // The change went through; its answer found no dialog.
    EXPECT_EQ(db->One("select pwd from user"), "new");
}

// Each case is one fault, taken in the order listed; a wrong old password is found only when
// saving, and no case changes pwd.
TEST_F(AccountDialogs, PasswordChangeChecksThenNeedsTheOldPassword)
{
    db->Exec("insert into user (userid, pwd) values ('zhangli', 'old')");
    CChangePwd dialog(nullptr, writes, "zhangli");
    dialog.show();
    EXPECT_EQ(dialog.Edit(CChangePwd::kLoginName)->text(), QStringLiteral("zhangli"));
    EXPECT_FALSE(dialog.Edit(CChangePwd::kLoginName)->isEnabled());
    for (auto box : {CChangePwd::kOldPassword, CChangePwd::kNewPassword, CChangePwd::kNewPasswordAgain}) {
        EXPECT_EQ(dialog.Edit(box)->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dialog.Edit(box)->text().isEmpty());
    }
    const std::pair<std::array<const char*, 3>, const char*> cases[] = {
        {{"", "new", "new"}, "请填写旧密码！"},
        {{"old", "", "new"}, "请填写新密码！"},
        {{"old", "new", ""}, "请填写再次输入新密码！"},
        {{"old", "new", "New"}, "新密码两次输入不一样，请确认！"},
        {{"wrong", "new", "new"}, "修改密码失败！\n旧密码不正确，密码未修改"},
    };
    // One dialog serves every case, with all three boxes set each time.
    for (const auto& [texts, message] : cases) {
        dialog.Edit(CChangePwd::kOldPassword)->setText(QString::fromUtf8(texts[0]));
        dialog.Edit(CChangePwd::kNewPassword)->setText(QString::fromUtf8(texts[1]));
        dialog.Edit(CChangePwd::kNewPasswordAgain)->setText(QString::fromUtf8(texts[2]));
        ClickOk(dialog);
        EXPECT_EQ(LastBox(), Wide(message));
        EXPECT_TRUE(dialog.isVisible());
    }
    // None of the five refused cases changed the password.
    EXPECT_EQ(db->One("select pwd from user"), "old");
    dialog.Edit(CChangePwd::kOldPassword)->setText(QStringLiteral("old"));
    dialog.Edit(CChangePwd::kNewPassword)->setText(QStringLiteral("new"));
    dialog.Edit(CChangePwd::kNewPasswordAgain)->setText(QStringLiteral("new"));
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db->One("select pwd from user"), "new");
}

// An old password GBK cannot hold is wrong: it never reaches the server as
// the stored password with '?' in place of what GBK lacks.
TEST_F(AccountDialogs, AnOldPasswordGbkCannotHoldIsWrong)
{
    // The stored password itself holds '?', the character that stands in for one GBK lacks.
    db->Exec("insert into user (userid, pwd) values ('zhangli', 'a?b')");
    CChangePwd dialog(nullptr, writes, "zhangli");
    dialog.show();
    const auto change = [&](const QString& old) {
        dialog.Edit(CChangePwd::kOldPassword)->setText(old);
        dialog.Edit(CChangePwd::kNewPassword)->setText(QStringLiteral("new"));
        dialog.Edit(CChangePwd::kNewPasswordAgain)->setText(QStringLiteral("new"));
        ClickOk(dialog);
    };
    // Neither the emoji nor ß is in GBK; neither may match the stored "a?b".
    for (const QString& old : {QStringLiteral("a\U0001F600b"), QStringLiteral("a\u00DFb")}) {
        change(old);
        EXPECT_EQ(LastBox(), Wide("修改密码失败！\n旧密码不正确，密码未修改")) << old.toStdString();
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(db->One("select pwd from user"), "a?b");
    // The literal "a?b" is the right old password and is accepted.
    change(QStringLiteral("a?b"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db->One("select pwd from user"), "new");
}

} // namespace
