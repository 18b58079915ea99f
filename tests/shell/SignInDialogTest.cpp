// The sign-in dialogs, headless: saved accounts, the entry dialog, the
// profile stage and how results of the login thread are taken.
#include "AccountManagerDlg.h"
#include "AccoutProgress.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "LoginDlg.h"
#include "MessageBox.h"
#include "MessageSink.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "Session.h"
#include "SignInFixtures.h"
#include "TunnelPorts.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <fstream>

namespace {

// Views a CMyString as the std::string it converts to, so gtest can compare and print it. The
// reference is good only while the argument lives, so callers use it inside one expression or copy
// it.
const std::string& Text(const MYSTRING_QV::CMyString& text)
{
    return text;
}

// A profile with every field filled, whose host is a loopback address that no server answers. A
// sign-in with it passes the profile check and fails only at the database; clearing any field
// makes it incomplete.
const ConnectionProfile kUnreachable{"127.0.0.3", "tunnel", "ssh-secret", "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                                     "vorn",      "db-secret", "vorn"};

class SignInDialog : public ::testing::Test {
protected:
    // VORN_DATA_DIR is set before the dialog is built, so the accounts it loads come from this
    // test's scratch folder. The dialog is shown because the tests check what is hidden and what
    // is visible after each step.
    void SetUp() override
    {
        setenv("VORN_DATA_DIR", folder.Path().c_str(), 1);
        dialog = std::make_unique<CAccountManagerDlg>(app, nullptr, frame.Handle());
        dialog->OnCreate();
        dialog->ShowCentred();
    }
    // Tests that point the sign-in at a profile file of their own set VORN_PROFILE. Clearing it
    // keeps that file from reaching the next test, while each SetUp sets VORN_DATA_DIR afresh.
    void TearDown() override { unsetenv("VORN_PROFILE"); }

    CMyListCtrl& List() { return *dialog->List(); }
    CAccoutProgress& Progress() { return *dialog->Progress(); }

    // Reads the account store each time, so the result is what was saved, not what the list shows.
    std::deque<AccountRecord> Saved()
    {
        std::deque<AccountRecord> accounts;
        AccountStore::Instance()->LoadAccounts(accounts);
        return accounts;
    }

    // Adds the account through the dialog's own command, with the answer filling the entry dialog.
    // A failed ASSERT only leaves this helper, so the calling test goes on.
    void Add(const char* group, const char* account, const char* password)
    {
        EntryDialogAnswer answer([&](CLoginDlg& entry) {
            entry.GroupIdEdit()->setText(QString::fromUtf8(group));
            entry.AccountEdit()->setText(QString::fromUtf8(account));
            entry.PasswordEdit()->setText(QString::fromUtf8(password));
        });
        dialog->OnAddAccount();
        ASSERT_EQ(answer.opened, 1);
    }

    // Clicks the centre of a row in viewport coordinates, then delivers posted events so the
    // dialog has handled the click before the test checks it. A double click signs in at once.
    void Click(int row, bool twice = false)
    {
        const QPoint point = List().visualItemRect(List().topLevelItem(row)).center();
        if (twice)
            QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, point);
        else
            QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, point);
        QCoreApplication::sendPostedEvents();
    }

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const MessageBoxCall& call : boxes.Calls())
            texts.push_back(call.text);
        return texts;
    }

    // The log lines queued for the log pane so far (UTF-8), taken.
    std::vector<std::string> LoggedLines()
    {
        // Pop is called until it returns an empty text, which ends the loop. Each line is held in
        // the program's code page and goes to UTF-8 by way of a wide string.
        std::vector<std::string> lines;
        for (std::string line = Text(app.LogLines().Pop()); !line.empty(); line = Text(app.LogLines().Pop()))
            lines.push_back(codepage::WideToUtf8(codepage::AnsiToWide(line)));
        return lines;
    }

    // A sign-in reported by the login thread of the running attempt.
    void ReportSignedIn(const char* userid)
    {
        // Attempt 1 is the first sign-in the fixture's dialog starts, so this report matches the
        // running attempt. The payload travels with the posted message, and sending posted events
        // delivers it at once.
        LoginReport report;
        report.attempt = 1;
        std::snprintf(report.user.userid, sizeof report.user.userid, "%s", userid);
        report.user.isadmin = 1;
        PostMessage(dialog->Handle(), WM_LOGIN_RESULT, kLoginSignedIn, 0, MakePayload(report));
        QCoreApplication::sendPostedEvents();
    }

    TempFolder folder;
    CVornApp app;
    MessageSink frame;
    // Answers each box with IDYES, so a delete is confirmed unless a test sets another answer.
    MessageBoxRecorder boxes{IDYES};
    // Declared last so it is destroyed first, while the folder, application, sink and recorder it
    // was built with still exist.
    std::unique_ptr<CAccountManagerDlg> dialog;
};

TEST_F(SignInDialog, ListsTheSavedAccountsInTheirColumns)
{
    AccountStore::Instance()->AddAccount({"admin", "pw", "1", "2014-03-07 09:15:00"});
    // The fixture's dialog loaded its list before this account was saved, so a second dialog is
    // built to read it.
    CAccountManagerDlg second(app, nullptr, frame.Handle());
    second.OnCreate();
    const CMyListCtrl& list = *second.List();
    EXPECT_EQ(second.windowTitle(), "账号管理");
    EXPECT_EQ(list.headerItem()->text(0), "集团ID");
    EXPECT_EQ(list.headerItem()->text(1), "账户名");
    EXPECT_EQ(list.headerItem()->text(2), "最近登陆时间");
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), "1");
    EXPECT_EQ(list.GetItemText(0, 1), "admin");
    EXPECT_EQ(list.GetItemText(0, 2), "2014-03-07 09:15:00");
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(SignInDialog, ASavedAccountsFileThatCannotBeOpenedIsReported)
{
    TempFolder other;
    // A folder named like the accounts file makes the path exist but not open as a file, so the
    // dialog reports it.
    ASSERT_EQ(mkdir((other / "Account.db").c_str(), 0700), 0);
    setenv("VORN_DATA_DIR", other.Path().c_str(), 1);
    CAccountManagerDlg second(app, nullptr, frame.Handle());
    second.OnCreate();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"无法打开保存账号的文件 " + codepage::Utf8ToWide(other / "Account.db"));
    EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
    EXPECT_EQ(second.List()->topLevelItemCount(), 0);
}

TEST_F(SignInDialog, AddThenEditThenDeleteAnAccount)
{
    Add("1", "admin", "first");
    ASSERT_EQ(List().topLevelItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 0), "1");
    EXPECT_EQ(List().GetItemText(0, 1), "admin");
    EXPECT_EQ(Text(dialog->CurrentAccount().Account), "") << "a new account does not become current";

    Click(0);
    EXPECT_EQ(dialog->SelectedRow(), 0);
    EXPECT_EQ(Text(dialog->CurrentAccount().Password), "first");

    EntryDialogAnswer edit([](CLoginDlg& entry) {
        EXPECT_EQ(entry.windowTitle(), "编辑账户");
        EXPECT_FALSE(entry.GroupIdEdit()->isEnabled());
        EXPECT_EQ(entry.AccountEdit()->text(), "admin");
        EXPECT_EQ(entry.PasswordEdit()->text(), "first");
        EXPECT_EQ(entry.PasswordEdit()->echoMode(), QLineEdit::Password);
        entry.AccountEdit()->setText("root");
        entry.PasswordEdit()->setText("second");
    });
    dialog->OnEditAccount();
    ASSERT_EQ(edit.opened, 1);
    EXPECT_EQ(List().GetItemText(0, 1), "root");
    EXPECT_EQ(Text(dialog->CurrentAccount().Account), "root");
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(Text(Saved()[0].Account), "root");
    EXPECT_EQ(Text(Saved()[0].Password), "second");

    // The recorder answers the question with IDYES, so the row leaves the list, the store and the
    // selection.
    dialog->OnDeleteAccount();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"是否要删除所选账号信息？");
    EXPECT_EQ(boxes.Calls()[0].caption, L"Vorn");
    EXPECT_EQ(boxes.Calls()[0].type, MB_YESNO);
    EXPECT_EQ(List().topLevelItemCount(), 0);
    EXPECT_EQ(dialog->SelectedRow(), -1);
    EXPECT_EQ(List().PickedRow(), -1);
    EXPECT_TRUE(Saved().empty());

    // Until a row is picked again, edit and delete do nothing; the sign-in
    // would still use the deleted account's texts.
    EntryDialogAnswer none;
    dialog->OnEditAccount();
    dialog->OnDeleteAccount();
    EXPECT_EQ(none.opened, 0);
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(Text(dialog->CurrentAccount().Account), "root");
}

TEST_F(SignInDialog, DeleteAnsweredNoKeepsTheAccount)
{
    Add("1", "admin", "pw");
    Click(0);
    boxes.SetAnswer(IDNO);
    dialog->OnDeleteAccount();
    EXPECT_EQ(List().topLevelItemCount(), 1);
    EXPECT_EQ(Saved().size(), 1u);
}

TEST_F(SignInDialog, AddAndEditRefuseAPairThatIsSavedAlready)
{
    Add("1", "admin", "a");
    Add("2", "admin", "b");  // another group: another account
    Add("1", "zhangli", "c");
    ASSERT_EQ(List().topLevelItemCount(), 3);
    ASSERT_TRUE(boxes.Calls().empty());

    // An account is a pair of group and name. The same name in another group is a new account; the
    // same pair again is refused, and nothing is saved.
    Add("1", "admin", "d");
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"用户已存在，请重新输入"});
    EXPECT_EQ(boxes.Calls()[0].caption, L"Vorn");
    EXPECT_EQ(List().topLevelItemCount(), 3);
    EXPECT_EQ(Saved().size(), 3u);

    Click(2);
    // Row 2 is group 1's zhangli. Renaming it to admin would repeat row 0's pair, so the edit is
    // refused and the row and its saved password stay as they were.
    EntryDialogAnswer rename([](CLoginDlg& entry) { entry.AccountEdit()->setText("admin"); });
    dialog->OnEditAccount();
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts().back(), L"用户已存在，请重新输入");
    EXPECT_EQ(List().GetItemText(2, 1), "zhangli");
    EXPECT_EQ(Text(Saved()[2].Account), "zhangli");
    EXPECT_EQ(Text(Saved()[2].Password), "c");
}

TEST_F(SignInDialog, AnEditThatKeepsTheNameSavesTheNewPassword)
{
    Add("1", "admin", "old");
    Click(0);
    EntryDialogAnswer answer([](CLoginDlg& entry) { entry.PasswordEdit()->setText("new"); });
    dialog->OnEditAccount();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(Text(Saved().at(0).Password), "new");
}

TEST(LoginDlg, RefusesEachEmptyFieldInTurnAndKeepsTheTextsAsEntered)
{
    struct Case {
        QString group, account, password;
        const wchar_t* message;
    };
    // The checks run in the order group, account, password, and only the first empty field is
    // reported, so three empty fields are told as the missing ID.
    const Case cases[] = {
        {"", "admin", "pw", L"ID不能为空！"},
        {"", "", "", L"ID不能为空！"},
        {"1", "", "pw", L"用户名不能为空！"},
        {"1", "", "", L"用户名不能为空！"},
        {"1", "admin", "", L"密码不能为空！"},
    };
    // Each case gets a new recorder and a new dialog, so each case counts its own box from zero.
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        CLoginDlg entry;
        entry.SetTitle(CLoginDlg::kAddTitle);
        entry.OnInitDialog();
        EXPECT_EQ(entry.windowTitle(), "添加账户");
        EXPECT_TRUE(entry.GroupIdEdit()->isEnabled());
        entry.GroupIdEdit()->setText(c.group);
        entry.AccountEdit()->setText(c.account);
        entry.PasswordEdit()->setText(c.password);
        entry.accept();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.message);
        EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
        EXPECT_NE(entry.result(), QDialog::Accepted);
    }

    MessageBoxRecorder boxes;
    CLoginDlg entry;
    entry.SetTitle(CLoginDlg::kAddTitle);
    // The record's last sign-in time is not on the form. Accepting keeps it, and keeps each text
    // exactly as typed, spaces included.
    entry.SetRecord({"", "", "", "2014-03-07 09:15:00"});
    entry.OnInitDialog();
    entry.GroupIdEdit()->setText(" 集团 ");
    entry.AccountEdit()->setText("张丽");
    entry.PasswordEdit()->setText("p w");
    entry.accept();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(entry.result(), QDialog::Accepted);
    EXPECT_EQ(Text(entry.Record().GroupID), " 集团 ") << "no trimming";
    EXPECT_EQ(Text(entry.Record().Account), "张丽");
    EXPECT_EQ(Text(entry.Record().Password), "p w");
    EXPECT_EQ(Text(entry.Record().LastLoginTime), "2014-03-07 09:15:00");
}

TEST_F(SignInDialog, AClickBesideTheRowsKeepsTheCurrentAccount)
{
    Add("1", "admin", "pw");
    Click(0);
    // A point near the bottom left of the viewport lies below the only row, so the click picks no
    // row, yet the account picked before stays current.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, QPoint(5, List().viewport()->height() - 3));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(dialog->SelectedRow(), -1);
    EXPECT_EQ(Text(dialog->CurrentAccount().Account), "admin");
}

TEST_F(SignInDialog, AnIncompleteProfileIsToldAndTheProgressStaysUntilCancelled)
{
    TempFolder config;
    ConnectionProfile incomplete = kUnreachable;
    // Without the host key the profile is incomplete, so the attempt stops at the profile stage
    // with the server-information error.
    incomplete.hostKey.clear();
    UseProfile(config, incomplete);
    Add("1", "admin", "pw");
    Click(0, true);  // a double click signs in at once
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_TRUE(Progress().isVisible());
    EXPECT_EQ(Progress().windowTitle(), "正在下载，请稍候...");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"服务器返回信息错误！"});
    EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
    EXPECT_EQ(LoggedLines(), std::vector<std::string>{"用户“admin”登录集团 1 失败：服务器返回信息错误"});
    // After the error the progress stays, at stage 0, until it is cancelled; cancelling it brings
    // the account list back.
    EXPECT_TRUE(Progress().isVisible());
    EXPECT_EQ(Progress().Stage(), 0);
    EXPECT_FALSE(dialog->IsLoginRunning());
    EXPECT_EQ(List().GetItemText(0, 2), "") << "the profile stage did not end";

    Progress().OnCancel();
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_FALSE(Progress().IsAnimating());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SignInDialog, AProfileFileOpenToOthersIsNamedAndTheDialogComesBack)
{
    TempFolder config;
    UseProfile(config, kUnreachable);
    // Mode 0644 leaves the profile readable by others, which the sign-in refuses. Both passwords
    // in the profile contain "secret", so its absence from the box shows that no value was told.
    chmod((config / "connection.ini").c_str(), 0644);
    dialog->OnLoginButton();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    const std::wstring text = boxes.Calls()[0].text;
    EXPECT_NE(text.find(L"connection.ini"), std::wstring::npos) << "names the file";
    EXPECT_EQ(text.find(L"secret"), std::wstring::npos) << "never its values";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_FALSE(Progress().IsAnimating());
}

TEST_F(SignInDialog, CancelDuringTheProfileStageDeliversNoProfile)
{
    TempFolder config;
    const std::string pipe = config / "connection.ini";
    // Opening a FIFO for reading waits until a writer opens it, so the profile fetch is held here
    // while the test cancels.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    setenv("VORN_PROFILE", pipe.c_str(), 1);
    dialog->OnLoginButton();
    ASSERT_TRUE(Progress().IsAnimating());
    Progress().OnCancel();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Progress().isVisible());
    {
        std::ofstream writer(pipe);  // lets the held fetch read a complete profile
        writer << "[default]\nssh_host=h\nssh_user=u\nssh_password=p\nssh_host_key=k\n"
                  "mysql_user=u\nmysql_password=p\nmysql_database=d\n";
    }
    std::vector<std::string> logged;
    ASSERT_TRUE(PumpUntil([&] {
        for (std::string& line : LoggedLines())
            logged.push_back(std::move(line));
        return !logged.empty();
    })) << "the cancel is on record";
    // The attempt ran with no row picked, so the user and the group in the logged line are empty.
    // The fetch's late profile is then taken as cancelled.
    EXPECT_EQ(logged, std::vector<std::string>{"用户“”登录集团  失败：已取消"});
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_FALSE(dialog->IsLoginRunning());
    EXPECT_EQ(Progress().Stage(), 0);
    EXPECT_FALSE(Progress().IsAnimating());
}

// Sent in the program's code page, the emoji would become '?': the password
// "Pw-?-1" would do for it. Refused before the profile is even fetched.
TEST_F(SignInDialog, APasswordWithACharacterGbkLacksIsRefusedBeforeTheSignInStarts)
{
    TempFolder config;
    UseProfile(config, kUnreachable);
    Add("1", "admin", "Pw-😀-1");
    Click(0);
    dialog->OnLoginButton();
    EXPECT_EQ(Texts(), std::vector<std::wstring>{kUnusablePassword});
    EXPECT_EQ(boxes.Calls()[0].caption, L"提示");
    EXPECT_EQ(LoggedLines(), std::vector<std::string>{"用户“admin”登录集团 1 失败：密码中含有系统不支持的字符"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_FALSE(Progress().IsAnimating());
    EXPECT_FALSE(dialog->IsLoginRunning());
    // The refusal comes before the database stage, which is where the last sign-in time is
    // stamped, so the saved row has no time.
    EXPECT_TRUE(Saved().at(0).LastLoginTime.empty()) << "the sign-in never began";
}

// Without the stack: the tunnel's SSH server does not answer, so every
// attempt ends in a database error, whose text the user sees.
TEST_F(SignInDialog, ADatabaseErrorIsShownAndASecondSignInWaitsForTheFirst)
{
    MoveTunnelPortToOwnBlock();
    TempFolder config;
    UseProfile(config, kUnreachable);
    Add("1", "admin", "pw");
    Click(0);
    dialog->OnLoginButton();
    // IsLoginRunning turning true means the thread has started. Stage 1 is the check of name and
    // password, and by then the database stage has already stamped the row's sign-in time.
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsLoginRunning(); }));
    EXPECT_EQ(Progress().Stage(), 1);
    EXPECT_EQ(Progress().StatusText(), "正在验证用户名和密码！");
    EXPECT_FALSE(List().GetItemText(0, 2).isEmpty()) << "the database stage began";
    EXPECT_FALSE(Saved().at(0).LastLoginTime.empty());

    // While the first thread runs, a second sign-in is refused with a box and starts nothing.
    dialog->ShowCentred();  // the login command, while the thread runs
    dialog->OnLoginButton();
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"上一次登录尚未结束，请稍后再试。"});

    // Five attempts of five plink starts each against a host that refuses:
    // some ten seconds on a busy machine, so only a hang is caught here.
    ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() == 2; }, 60000));
    // The Chinese sentence of its kind first, the server's own text under it.
    const std::wstring lead = L"无法连接数据库，或与数据库的连接已中断、超时（请检查网络后重试）。\n";
    EXPECT_TRUE(boxes.Calls()[1].text.starts_with(lead)) << codepage::WideToUtf8(boxes.Calls()[1].text);
    EXPECT_GT(boxes.Calls()[1].text.size(), lead.size()) << "the server's text is missing";
    EXPECT_EQ(boxes.Calls()[1].caption, L"提示");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_FALSE(dialog->IsSignedIn());
    // A failed sign-in tells the frame only that a log line is queued: neither a sign-in nor a
    // reset reaches it.
    EXPECT_EQ(frame.Take(), (std::vector<MessageSink::Record>{{WM_LOG_TEXT_QUEUED, 0, 0}})) << "a log line only";
    EXPECT_EQ(LoggedLines(), std::vector<std::string>{"用户“admin”登录集团 1 失败：无法连接数据库"});
}

TEST_F(SignInDialog, ResultsOfAnEarlierAttemptAreDropped)
{
    TempFolder config;
    // A default profile is incomplete, so attempt 1 ends at once with a box and leaves no thread
    // running.
    ConnectionProfile incomplete;
    UseProfile(config, incomplete);
    dialog->OnLoginButton();  // attempt 1
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    frame.Take();  // the log line of the incomplete profile

    // Each message names an attempt other than the running one, or none at all: a sign-in for
    // attempt 0, a sign-in without a payload and a profile for attempt 0. None of them may change
    // the dialog or reach the frame.
    LoginReport stale;
    stale.attempt = 0;
    PostMessage(dialog->Handle(), WM_LOGIN_RESULT, kLoginSignedIn, 0, MakePayload(stale));
    PostMessage(dialog->Handle(), WM_LOGIN_RESULT, kLoginSignedIn, 0);  // no attempt at all
    ProfileDelivery staleProfile{0, kUnreachable, {}};
    PostMessage(dialog->Handle(), WM_LOGIN_PROFILE, 1, 0, MakePayload(staleProfile));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(dialog->IsSignedIn());
    EXPECT_FALSE(dialog->IsLoginRunning());
    EXPECT_EQ(Progress().Stage(), 0);
    EXPECT_TRUE(frame.Take().empty());
}

TEST_F(SignInDialog, ASignInReachesTheMainFrameAndTheNextOneResetsTheSessionFirst)
{
    TempFolder config;
    UseProfile(config, ConnectionProfile{});
    dialog->OnLoginButton();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    frame.Take();  // the log line of the incomplete profile
    // The report stands for attempt 1's thread signing in. The dialog hides, the application holds
    // the user, and the frame gets WM_LOGGED_IN.
    ReportSignedIn("admin");
    EXPECT_TRUE(dialog->IsSignedIn());
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_FALSE(Progress().isVisible());
    UserRecord user{};
    app.GetUserInfo(user);
    EXPECT_STREQ(user.userid, "admin");
    EXPECT_EQ(frame.Take(), (std::vector<MessageSink::Record>{{WM_LOGGED_IN, 0, 0}}));

    // Once signed in, the next sign-in first sends WM_LOGOUT_RESET, so the frame ends the old
    // session.
    dialog->OnLoginButton();
    EXPECT_EQ(frame.Take(), (std::vector<MessageSink::Record>{{WM_LOGOUT_RESET, 0, 0}}));

    // That sign-in fails: the next one has no session left to end.
    ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() == 2; }));
    EXPECT_FALSE(dialog->IsSignedIn());
    dialog->OnLoginButton();
    for (const MessageSink::Record& record : frame.Take())
        EXPECT_NE(record.id, WM_LOGOUT_RESET);
}

// The customer centre names the organisation signed in to: a row picked
// and then left with 取消 changes nothing of the session.
TEST_F(SignInDialog, TheSessionsGroupIsTheSignedInAccountsNotTheRowPickedLast)
{
    // The session group is cleared first, so the value seen later can come only from this sign-in.
    SetSessionGroupId(L"");
    Add("1", "admin", "first");
    Add("2", "admin", "second");
    TempFolder config;
    UseProfile(config, ConnectionProfile{});
    Click(0);
    dialog->OnLoginButton();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    EXPECT_EQ(GetSessionGroupId(), L"") << "no sign-in yet";
    // Row 1 is in group 2 and is picked after the attempt started. The session still takes group
    // 1, the group of the row picked when the attempt began.
    dialog->OnAccountPicked(1, false);
    ReportSignedIn("admin");
    EXPECT_EQ(GetSessionGroupId(), L"1");

    dialog->ShowCentred();
    Click(1);
    dialog->hide();
    EXPECT_EQ(Text(dialog->CurrentAccount().GroupID), "2");
    EXPECT_EQ(GetSessionGroupId(), L"1");
}

// While the last sign-in's work finishes, the wait cannot be cancelled: the
// frame has been reset already, and that work must end on record.
TEST_F(SignInDialog, TheWaitForTheLastSignInsWorkCannotBeCancelled)
{
    TempFolder config;
    UseProfile(config, ConnectionProfile{});
    dialog->OnLoginButton();  // attempt 1
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    // Stage kFinishingLast for attempt 1, posted the way the login thread would post it.
    PostMessage(dialog->Handle(), WM_LOGIN_STAGE, CAccoutProgress::kFinishingLast, 1);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(Progress().Stage(), CAccoutProgress::kFinishingLast);

    // In this stage the button named 1024 is disabled, and neither OnCancel nor Escape cancels the
    // progress.
    EXPECT_FALSE(Progress().findChild<QPushButton*>(QStringLiteral("1024"))->isEnabled());
    Progress().OnCancel();
    QTest::keyClick(&Progress(), Qt::Key_Escape);
    EXPECT_FALSE(Progress().IsCancelled());
    EXPECT_TRUE(Progress().isVisible());
    EXPECT_TRUE(dialog->isHidden());

    // Back in the checking stage, the button is enabled again.
    PostMessage(dialog->Handle(), WM_LOGIN_STAGE, CAccoutProgress::kChecking, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(Progress().findChild<QPushButton*>(QStringLiteral("1024"))->isEnabled());
}

// Each title of the progress shows whole: beside the caption the title bar
// holds the window's icon and buttons and a margin, each about a title
// bar's height.
TEST_F(SignInDialog, TheProgressIsWideEnoughForEachTitle)
{
    // Each stage sets its own title. kEndingForExit is shown last, so its title is the one checked
    // after the loop.
    for (const int stage : {CAccoutProgress::kChecking, CAccoutProgress::kFinishingLast,
                            CAccoutProgress::kEndingForExit}) {
        Progress().ShowStage(stage);
        const QString title = Progress().windowTitle();
        SCOPED_TRACE(title.toStdString());
        const int titleBarHeight = Progress().style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &Progress());
        // With a title bar 30 pixels high, a title 200 pixels wide needs a progress at least 320
        // pixels wide.
        EXPECT_GE(Progress().width(), Progress().fontMetrics().horizontalAdvance(title) + 4 * titleBarHeight);
    }
    EXPECT_EQ(Progress().windowTitle(), "正在退出，请稍候...");
}

// 登录 on the ribbon while a sign-in runs: the sign-in dialog would cover
// the progress and, left with 取消, take it out of sight while the switch
// goes on. The progress is what comes forward, in each of its stages.
TEST_F(SignInDialog, TheLoginCommandDuringASignInShowsItsProgressNotTheAccounts)
{
    TempFolder config;
    UseProfile(config, ConnectionProfile{});
    dialog->OnLoginButton();  // attempt 1
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    // Both stages hide the dialog. In each of them, ShowCentred must leave the dialog hidden and
    // keep the progress in view.
    for (const int stage : {CAccoutProgress::kFinishingLast, CAccoutProgress::kChecking}) {
        PostMessage(dialog->Handle(), WM_LOGIN_STAGE, WPARAM(stage), 1);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(Progress().Stage(), stage);
        ASSERT_TRUE(dialog->isHidden());

        dialog->ShowCentred();
        EXPECT_TRUE(dialog->isHidden()) << "stage " << stage;
        EXPECT_TRUE(Progress().isVisible()) << "stage " << stage;
    }

    // Once the progress is gone, the command shows the accounts again.
    Progress().OnCancel();
    // The dialog is hidden again first, so ShowCentred is the call that brings it back.
    dialog->hide();
    dialog->ShowCentred();
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
