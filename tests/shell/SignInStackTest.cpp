// Signing in end to end: the main frame's sign-in dialog, the profile file,
// Debian's plink to the local stack's sshd and the real MariaDB, each test
// in a scratch database of its own.
#include "AccountManagerDlg.h"
#include "AccountManagerWnd.h"
#include "AccoutProgress.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "Log.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "MyMFCShellTreeCtrl.h"
#include "MyRibbonBar.h"
#include "ScratchDatabase.h"
#include "Session.h"
#include "SignInFixtures.h"
#include "Tunnel.h"
#include "TunnelFaults.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const std::string& Text(const MYSTRING_QV::CMyString& text)
{
    return text;
}

constexpr int kStackLimitMs = 60000;
constexpr int kAccountCategory = 6;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SignInStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_STACK(env);
        db = std::make_unique<ScratchDatabase>(env);
        db->Exec("insert into user (userid, pwd, isadmin, realname) values "
                 "('admin', 'Right-Pass-1', 1, '王建国'), ('staff', 'Staff-Pass-1', 0, '')");
        profile = {env.Get("VORN_SSH_HOST"),  env.Get("VORN_SSH_USER"),      env.Get("VORN_SSH_PASSWORD"),
                   env.Get("VORN_SSH_HOSTKEY"), env.Get("VORN_MYSQL_USER"), env.Get("VORN_MYSQL_PASSWORD"),
                   db->Name()};
        UseProfile(config, profile);
        setenv("VORN_DATA_DIR", data.Path().c_str(), 1);
    }
    void TearDown() override
    {
        frame.reset();
        unsetenv("VORN_PROFILE");
    }

    // Saves the accounts, then makes the main frame, whose sign-in dialog
    // lists them, and brings the dialog up as the start-up does.
    void Start(std::initializer_list<AccountRecord> accounts)
    {
        AccountStore::Instance()->Open((data / "Account.db").c_str());
        for (const AccountRecord& account : accounts)
            AccountStore::Instance()->AddAccount(account);
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
        SendMessage(frame->Handle(), WM_INIT_LAYOUT);
        frame->show();
        frame->OnCommand(30001);
        ASSERT_TRUE(Dialog().isVisible());
    }

    CAccountManagerDlg& Dialog() { return *frame->SignInDialog(); }

    void DoubleClick(int row)
    {
        CMyListCtrl& list = *Dialog().List();
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                           list.visualItemRect(list.topLevelItem(row)).center());
        QCoreApplication::sendPostedEvents();
    }

    // Signs in with the saved account of `row` and waits for the outcome.
    bool SignIn(int row)
    {
        const size_t before = boxes.Calls().size();
        DoubleClick(row);
        return PumpUntil([&] { return AccountCategoryShown() || boxes.Calls().size() > before; },
                         kStackLimitMs) &&
               AccountCategoryShown();
    }

    bool AccountCategoryShown() const { return frame->Ribbon()->IsCategoryVisible(kAccountCategory); }

    std::wstring LastBox() const { return boxes.Calls().empty() ? L"" : boxes.Calls().back().text; }

    std::unique_ptr<ScratchDatabase> db;
    ConnectionProfile profile;
    TempFolder config;
    TempFolder data;
    MessageBoxRecorder boxes;
    CVornApp app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(SignInStack, TheRightAccountSignsInThroughThePinnedTunnelAndTheFrameHearsOfIt)
{
    Start({{"admin", "Right-Pass-1", "1", ""}});
    const unsigned short port = GetTunnelPort();
    ASSERT_TRUE(SignIn(0)) << codepage::WideToUtf8(LastBox());

    UserRecord user{};
    app.GetUserInfo(user);
    EXPECT_STREQ(user.userid, "admin");
    EXPECT_EQ(user.isadmin, 1);
    EXPECT_EQ(std::string(user.realname), codepage::WideToAnsi(L"王建国"));
    EXPECT_TRUE(Dialog().IsSignedIn());
    EXPECT_TRUE(Dialog().isHidden());
    EXPECT_FALSE(Dialog().Progress()->isVisible());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(GetTunnelPort(), port) << "the first attempt went through";

    // The last sign-in time is saved and shown.
    std::deque<AccountRecord> saved;
    AccountStore::Instance()->LoadAccounts(saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].LastLoginTime.size(), 19u);
    EXPECT_EQ(Dialog().List()->GetItemText(0, 2).toStdString(), Text(saved[0].LastLoginTime));

    // plink holds the pinned host key and no password in its arguments or
    // its environment.
    const pid_t plink = TunnelProcess().ProcessId();
    ASSERT_GT(plink, 0);
    std::string arguments = ReadFile("/proc/" + std::to_string(plink) + "/cmdline");
    for (char& c : arguments)
        if (c == '\0')
            c = ' ';
    const std::string environment = ReadFile("/proc/" + std::to_string(plink) + "/environ");
    EXPECT_NE(arguments.find("-hostkey " + profile.hostKey), std::string::npos) << arguments;
    for (const std::string& secret : {profile.sshPassword, profile.mysqlPassword, std::string("Right-Pass-1")}) {
        EXPECT_EQ(arguments.find(secret), std::string::npos);
        EXPECT_EQ(environment.find(secret), std::string::npos);
    }
}

TEST_F(SignInStack, AWrongPasswordIsRefusedAfterFiveAttemptsWithThePortMovedByForty)
{
    Start({{"admin", "Wrong-Pass-1", "1", ""}});
    const unsigned short port = GetTunnelPort();
    ASSERT_FALSE(SignIn(0));
    EXPECT_EQ(LastBox(), L"用户名或者密码错误！");
    EXPECT_EQ(boxes.Calls().back().caption, L"提示");
    EXPECT_EQ(GetTunnelPort(), static_cast<unsigned short>(port + 40));
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_FALSE(Dialog().IsSignedIn());
    UserRecord user{};
    app.GetUserInfo(user);
    EXPECT_STREQ(user.userid, "");
}

TEST_F(SignInStack, APasswordThatWouldWidenTheQueryIsRefused)
{
    Start({{"admin", "' or '1'='1", "1", ""}});
    ASSERT_FALSE(SignIn(0));
    EXPECT_EQ(LastBox(), L"用户名或者密码错误！");
}

// The password "Pw-?-1" against passwords that would reach the server as
// it: only the real one signs in; the others are refused with a message
// before any tunnel start or database traffic.
TEST_F(SignInStack, OnlyTheExactPasswordSignsInAndOnesGbkCannotCarryAreRefusedAtOnce)
{
    db->Exec("insert into user (userid, pwd, isadmin) values ('emoji', 'Pw-?-1', 1)");
    Start({{"emoji", "Pw-😀-1", "1", ""}, {"emoji", "Pw-🙈-1", "2", ""}, {"emoji", "Pw-?-1", "3", ""}});
    const pid_t plink = TunnelProcess().ProcessId();
    const unsigned short port = GetTunnelPort();
    for (int row : {0, 1}) {
        ASSERT_FALSE(SignIn(row)) << row;
        EXPECT_EQ(LastBox(), kUnusablePassword) << row;
        EXPECT_EQ(TunnelProcess().ProcessId(), plink) << row;
        EXPECT_EQ(GetTunnelPort(), port) << row;
    }
    ASSERT_TRUE(SignIn(2)) << codepage::WideToUtf8(LastBox());
    UserRecord user{};
    app.GetUserInfo(user);
    EXPECT_STREQ(user.userid, "emoji");
}

TEST_F(SignInStack, TheServersErrorTextIsShownAndNeverLogged)
{
    profile.mysqlPassword = "not-the-db-password";
    UseProfile(config, profile);
    Start({{"admin", "Right-Pass-1", "1", ""}});
    ASSERT_FALSE(SignIn(0));
    const std::string shown = codepage::WideToUtf8(LastBox());
    EXPECT_NE(shown.find("Access denied"), std::string::npos) << shown;
    EXPECT_EQ(ReadFile(GetLogPath()).find("Access denied"), std::string::npos);
}

TEST_F(SignInStack, ASecondSignInResetsTheSessionEvenWhenItFails)
{
    Start({{"admin", "Right-Pass-1", "1", ""}, {"staff", "Wrong-Pass-1", "1", ""}});
    ASSERT_TRUE(SignIn(0)) << codepage::WideToUtf8(LastBox());
    frame->OnCommand(30001);
    DoubleClick(1);
    EXPECT_FALSE(AccountCategoryShown()) << "the session was reset before the new sign-in";
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }, kStackLimitMs));
    EXPECT_EQ(LastBox(), L"用户名或者密码错误！");
    EXPECT_FALSE(AccountCategoryShown());
}

// Two organisations, each with its own database and profile section: after
// a sign-in to the second, its account window lists its own users only,
// never the first one's through a connection that outlived its sign-in.
TEST_F(SignInStack, TheAccountWindowOfASecondOrganisationListsOnlyItsUsers)
{
    REQUIRE_STACK(env);
    ScratchDatabase second(env);
    db->Exec("update user set departmentid=1, projectincharge='1'");
    for (ScratchDatabase* organisation : {db.get(), &second}) {
        organisation->Exec("insert into department (ID, departmentname, parentid) values (1, '总部', 0)");
        organisation->Exec("insert into project (projectid, projectname) values (1, '项目')");
    }
    second.Exec("insert into user (userid, pwd, isadmin, departmentid, projectincharge) values "
                "('boss', 'Boss-Pass-1', 1, 1, '1'), ('worker', 'x', 0, 1, '1')");
    ConnectionProfile secondProfile = profile;
    secondProfile.mysqlDatabase = second.Name();
    UseProfiles(config, {{"1", profile}, {"2", secondProfile}});

    // Chooses the organisation's top department and waits until the
    // account window lists `logins`.
    auto listed = [&](const std::vector<std::string>& logins) {
        std::vector<std::string> shown;
        const bool chosen = PumpUntil(
            [&] {
                CMyMFCShellTreeCtrl* tree = frame->DepartmentTree();
                if (!tree || tree->GetChildItems(kNoTreeItem).empty())
                    return false;
                tree->SelectItem(tree->GetChildItems(kNoTreeItem).front());
                return true;
            },
            kStackLimitMs);
        PumpUntil(
            [&] {
                shown.clear();
                for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
                    if (auto* window = dynamic_cast<CAccountManagerWnd*>(sub))
                        for (int row = 0; row < window->RowCount(); ++row)
                            shown.push_back(window->CellText(row, 0).toStdString());
                std::sort(shown.begin(), shown.end());
                return shown == logins;
            },
            kStackLimitMs);
        EXPECT_TRUE(chosen);
        return shown;
    };

    Start({{"admin", "Right-Pass-1", "1", ""}, {"boss", "Boss-Pass-1", "2", ""}});
    ASSERT_TRUE(SignIn(0)) << codepage::WideToUtf8(LastBox());
    EXPECT_EQ(listed({"admin", "staff"}), (std::vector<std::string>{"admin", "staff"}));

    frame->OnCommand(30001);
    ASSERT_TRUE(SignIn(1)) << codepage::WideToUtf8(LastBox());
    EXPECT_EQ(listed({"boss", "worker"}), (std::vector<std::string>{"boss", "worker"}));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(listed({"boss", "worker"}), (std::vector<std::string>{"boss", "worker"}));
}

TEST_F(SignInStack, AHostKeyThatIsNotThePinnedOneEndsTheSignInAfterOnePlinkStart)
{
    profile.hostKey = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    UseProfile(config, profile);
    Start({{"admin", "Right-Pass-1", "1", ""}});
    const unsigned starts = SessionTunnel().Generation();
    ASSERT_FALSE(SignIn(0));
    EXPECT_EQ(LastBox(), L"无法验证服务器的身份（主机密钥不符），已停止连接。");
    EXPECT_EQ(SessionTunnel().Generation(), starts + 1) << "neither the attempts nor the connect started it again";
    EXPECT_EQ(PlinkChildren(), 0);
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(SignInStack, AListenerOfAnotherUserOnTheTunnelPortIsRefusedAndGetsNoPassword)
{
    Start({{"admin", "Right-Pass-1", "1", ""}});
    TunnelProcess().Stop();
    const unsigned short port = GetTunnelPort();
    for (ClearTextAsk ask : {ClearTextAsk::BySwitch, ClearTextAsk::InGreeting}) {
        ForeignListener other(GetTunnelPort(), ask);
        ASSERT_FALSE(SignIn(0));
        EXPECT_EQ(LastBox(), TunnelRefusalText(TunnelStart::PortTaken, other.Port()));
        EXPECT_EQ(other.Received(), "") << "not even a greeting's answer";
        EXPECT_EQ(PlinkChildren(), 0);
    }
    EXPECT_EQ(GetTunnelPort(), static_cast<unsigned short>(port + 16)) << "the next sign-in tries another port";
}

TEST_F(SignInStack, ACancelDuringTheCheckStillSignsInWhenTheRunningAttemptSucceeds)
{
    Start({{"admin", "Right-Pass-1", "1", ""}});
    DoubleClick(0);
    ASSERT_TRUE(PumpUntil([&] { return Dialog().Progress()->Stage() == 1; }, kStackLimitMs));
    Dialog().Progress()->OnCancel();
    EXPECT_TRUE(Dialog().isVisible());
    ASSERT_TRUE(PumpUntil([&] { return AccountCategoryShown(); }, kStackLimitMs))
        << codepage::WideToUtf8(LastBox());
    EXPECT_TRUE(Dialog().IsSignedIn());
    EXPECT_TRUE(Dialog().isVisible()) << "the cancel showed it; the sign-in leaves it";
}

} // namespace
