// Signing in end to end: the main frame's sign-in dialog, the profile file,
// Debian's plink to the local stack's sshd and the real MariaDB, each test
// in a scratch database of its own.
#include "AccountManagerDlg.h"
#include "AccountManagerWnd.h"
#include "AccoutProgress.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "DemoScenario.h"
#include "Log.h"
#include "LoginCheck.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "MyMFCShellTreeCtrl.h"
#include "MyRibbonBar.h"
#include "OutputWnd.h"
#include "PrivateStack.h"
#include "ScratchDatabase.h"
#include "SearchSim.h"
#include "SkinListCtrl.h"
#include "TerminationWatch.h"
#include "Session.h"
#include "SignInFixtures.h"
#include "ToolBarForCombox.h"
#include "Tunnel.h"
#include "TunnelFaults.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QMdiArea>
#include <QPointer>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A project delete's first statement, which locks the project's row and
// is what waits while the table is locked.
constexpr char kProjectDeleteLock[] = "select projectid from project";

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
        Open(env);
    }
    // A scratch database on the stack's MariaDB and a profile that reaches
    // it through the stack's sshd.
    void Open(const StackEnv& env)
    {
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

    // Signs in with the saved account of `row` and waits until the
    // session's categories are in; a new sign-in first asks for the dialog.
    bool SignInAndLoad(int row)
    {
        if (!Dialog().isVisible())
            frame->OnCommand(30001);
        const size_t before = boxes.Calls().size();
        DoubleClick(row);
        return PumpUntil([&] { return frame->IsSignedIn() || boxes.Calls().size() > before; }, kStackLimitMs) &&
               frame->IsSignedIn();
    }

    // The log pane's lines that start with `start` (UTF-8), once one has
    // arrived.
    std::vector<std::string> LogLines(const std::string& start)
    {
        std::vector<std::string> lines;
        PumpUntil([&] {
            lines.clear();
            const COutputList& list = *frame->LogPane()->List();
            for (int row = 0; row < list.count(); ++row)
                if (const std::string line = list.item(row)->text().toStdString(); line.rfind(start, 0) == 0)
                    lines.push_back(line);
            return !lines.empty();
        }, kStackLimitMs);
        return lines;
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

// Closing the program while a sign-in is failing ends the sign-in after its
// running attempt, not after all five.
TEST_F(SignInStack, AnExitDuringAFailingSignInEndsItAfterTheRunningAttempt)
{
    Start({{"admin", "Wrong-Pass-1", "1", ""}});
    const unsigned short port = GetTunnelPort();
    DoubleClick(0);
    ASSERT_TRUE(PumpUntil([&] { return Dialog().IsLoginRunning(); }));
    frame.reset();  // joins the login thread
    EXPECT_LT(static_cast<unsigned short>(GetTunnelPort() - port), 40) << "every attempt was made";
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

// The check itself, whoever calls it, takes a name or a password GBK cannot
// hold as wrong, before any tunnel start: sent with '?' in its place, each
// would match the stored one.
TEST_F(SignInStack, TheCheckTakesANameOrPasswordGbkCannotHoldAsWrong)
{
    db->Exec("insert into user (userid, pwd, isadmin) values ('emoji', 'Pw-?-1', 1), ('a?b', 'Pw-1', 1)");
    const pid_t plink = TunnelProcess().ProcessId();
    const std::pair<const char*, const char*> cases[] = {{"emoji", "Pw-😀-1"}, {"a😀b", "Pw-1"}, {"a\xff" "b", "Pw-1"}};
    for (const auto& [account, password] : cases) {
        const std::atomic<bool> cancelled{false};
        const LoginOutcome outcome = SignInWith({profile, account, password}, cancelled);
        EXPECT_EQ(outcome.code, kLoginRefused) << account << " " << password;
        EXPECT_EQ(outcome.signIn, kNoSignIn);
    }
    EXPECT_EQ(TunnelProcess().ProcessId(), plink);
}

TEST_F(SignInStack, TheServersErrorTextIsShownAndNeverLogged)
{
    profile.mysqlPassword = "not-the-db-password";
    UseProfile(config, profile);
    Start({{"admin", "Right-Pass-1", "1", ""}});
    ASSERT_FALSE(SignIn(0));
    // The Chinese sentence of its kind first, the server's own text under it.
    const std::string shown = codepage::WideToUtf8(LastBox());
    EXPECT_TRUE(shown.starts_with("数据库拒绝了登录（数据库账号或密码不对）。\nAccess denied")) << shown;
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
    EXPECT_EQ(frame->CategoryPane()->ProjectBar()->Combo()->count(), 0) << "the last session's project is offered";
    EXPECT_TRUE(frame->AllowedProjects().empty());
    // Neither the last sign-in's account nor the refused one is in force.
    MYSTRING_QV::CMyString user, password, database;
    GetDbAccount(&user, &password, &database);
    EXPECT_TRUE(database.empty()) << Text(database);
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
    EXPECT_EQ(LastBox(), L"SSH 隧道拒绝了这次连接。\n无法验证服务器的身份（主机密钥不符），已停止连接。");
    EXPECT_EQ(SessionTunnel().Generation(), starts + 1) << "neither the attempts nor the connect started it again";
    EXPECT_EQ(PlinkChildren(), 0);
    EXPECT_TRUE(Dialog().isVisible());
}

// A second instance of the program on this machine: the listener of the
// first one's tunnel, another user's here, sits on the tunnel's port. The
// sign-in passes over that port before its first attempt and goes through
// the next one at once; the listener gets nothing, not even a greeting's
// answer.
TEST_F(SignInStack, AListenerOfAnotherUserOnTheTunnelPortIsPassedOverAndGetsNoPassword)
{
    Start({{"admin", "Right-Pass-1", "1", ""}});
    TunnelProcess().Stop();
    const unsigned short port = GetTunnelPort();
    ForeignListener other(port, ClearTextAsk::InGreeting);
    ASSERT_TRUE(SignIn(0)) << codepage::WideToUtf8(LastBox());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(GetTunnelPort(), static_cast<unsigned short>(port + 8)) << "the first attempt went through";
    EXPECT_EQ(TunnelProcess().Listener(GetTunnelPort()), PortListener::Owner);
    EXPECT_EQ(other.Received(), "");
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

namespace {

constexpr unsigned int kDeleteProject = 32789;
constexpr unsigned int kClearKeywords = 31116;
constexpr unsigned int kStartQuery = 32111;

// Two organisations in one profile, each with the demo's rows in a database
// of its own (the same record ids), and the fixture search server for the
// demo's keywords and 300 more in the category 种植牙 of 瑞禾口腔: what a sign-in
// to the first has under way when the user signs in to the second finishes
// there, or is stopped and named in the log, and never lands in the second.
class SignInSwitch : public SignInStack {
protected:
    static constexpr int kMoreKeywords = 300;

    void SetUp() override
    {
        SignInStack::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        REQUIRE_STACK(env);
        second = std::make_unique<ScratchDatabase>(env);
        searchsim::Demo demo = searchsim::MakeDemo(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
        const std::vector<std::string> more = searchsim::AddKeywordCopies(demo, kMoreKeywords);
        std::string rows;
        for (size_t i = 0; i < more.size(); ++i)
            rows += (i > 0 ? "," : "") + ("(" + std::to_string(1001 + i) + ", 8, '" + more[i] + "')");
        for (ScratchDatabase* organisation : {db.get(), second.get()}) {
            organisation->Exec("delete from user");
            organisation->LoadDemo();
            organisation->Exec("insert into word (wordid, categoryid, wordname) values " + rows);
        }
        sim = std::make_unique<searchsim::SearchSim>(std::move(demo.scenario));
        setenv("VORN_BAIDU_HOST", sim->scenario().hosts().baidu.c_str(), 1);
        setenv("VORN_SO360_HOST", sim->scenario().hosts().so360.c_str(), 1);
        setenv("VORN_RESOLVE", sim->ResolveValue().c_str(), 1);
        ConnectionProfile secondProfile = profile;
        secondProfile.mysqlDatabase = second->Name();
        UseProfiles(config, {{"1", profile}, {"2", secondProfile}});
    }
    void TearDown() override
    {
        SignInStack::TearDown();
        for (const char* setting : {"VORN_BAIDU_HOST", "VORN_SO360_HOST", "VORN_RESOLVE"})
            unsetenv(setting);
    }

    // Every table of the second organisation, by checksum.
    std::vector<std::vector<std::string>> SecondsTables()
    {
        return second->Rows("checksum table department, user, project, category, word, urls, rule, fingerprint");
    }

    // The administrator signed in to the first organisation, whose delete
    // of its first project waits for the locked table.
    void HoldAProjectDeleteOfTheFirst()
    {
        Start({{"admin", "Demo-Admin-2014", "1", ""}, {"admin", "Demo-Admin-2014", "2", ""}});
        ASSERT_TRUE(SignInAndLoad(0)) << codepage::WideToUtf8(LastBox());
        db->Exec("lock tables project write");
        boxes.SetAnswer(IDYES);
        PostMessage(frame->Handle(), WM_TREE_MENU_COMMAND, kDeleteProject);
        ASSERT_TRUE(PumpUntil([&] { return db->Running(kProjectDeleteLock) > 0; }, kStackLimitMs));
    }

    // Whether the log file (UTF-8) holds the text in one of its lines.
    static bool LogFileHas(const std::string& text) { return ReadFile(GetLogPath()).find(text) != std::string::npos; }

    // Chooses the department in the department tree as a click does and
    // waits until the account window lists `login` alone.
    bool ChooseDepartment(const std::string& name, const std::string& login)
    {
        CMyMFCShellTreeCtrl* tree = frame->DepartmentTree();
        if (!tree)
            return false;
        tree->SelectItem(FindTreeItem(*tree, name));
        return PumpUntil([&] {
            for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
                if (auto* window = dynamic_cast<CAccountManagerWnd*>(sub))
                    return window->RowCount() == 1 && window->CellText(0, 0).toStdString() == login;
            return false;
        }, kStackLimitMs);
    }

    std::unique_ptr<ScratchDatabase> second;
    std::unique_ptr<searchsim::SearchSim> sim;
};

// A project delete held by a locked table, and a clear queued behind it,
// when the user signs in to the second organisation: once the lock is
// freed, the first organisation still has both, as the log says, and no
// table of the second has changed.
TEST_F(SignInSwitch, WritesHeldInTheFirstOrganisationAreStoppedOrRefusedAndNeverReachTheSecond)
{
    Start({{"admin", "Demo-Admin-2014", "1", ""}, {"admin", "Demo-Admin-2014", "2", ""}});
    ASSERT_TRUE(SignInAndLoad(0)) << codepage::WideToUtf8(LastBox());
    ASSERT_TRUE(OpenMonitor(*frame, "种植牙"));
    const auto secondsTables = SecondsTables();

    db->Exec("lock tables project write");
    boxes.SetAnswer(IDYES);
    PostMessage(frame->Handle(), WM_TREE_MENU_COMMAND, kDeleteProject);
    const std::string held = kProjectDeleteLock;
    ASSERT_TRUE(PumpUntil([&] { return db->Running(held) > 0; }, kStackLimitMs));
    const size_t questions = boxes.Calls().size();
    PostMessage(frame->Handle(), WM_TREE_MENU_COMMAND, kClearKeywords);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() > questions; }));

    // The progress dialog tells what the sign-in waits for.
    frame->OnCommand(30001);
    DoubleClick(1);
    ASSERT_TRUE(PumpUntil([&] { return Dialog().Progress()->StatusText() == QStringLiteral("正在完成上次登录的操作……"); }));
    EXPECT_EQ(Dialog().Progress()->windowTitle(), QStringLiteral("正在切换登录，请稍候..."));
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(Dialog().Progress()->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/sign-in-finishing-last-work.png")));
    ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn(); }, kStackLimitMs)) << codepage::WideToUtf8(LastBox());
    const std::vector<std::string> told = LogLines("切换登录：");
    db->Exec("unlock tables");
    ASSERT_TRUE(PumpUntil([&] { return db->Running(held) == 0; }, kStackLimitMs));

    EXPECT_EQ(SecondsTables(), secondsTables);
    EXPECT_EQ(db->One("select count(*) from project where projectid=1"), "1");
    EXPECT_EQ(db->One("select count(*) from word where categoryid=2"), "3");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("未执行 1 项：清空分类“种植牙”的关键词"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("执行中被中断、未提交 1 项：删除项目“口腔医院品牌推广”"), std::string::npos) << told[0];
}

// As an administrator of the first organisation: a project delete held by a
// locked table, then in the account window a user's delete and a
// department's behind it, when the user signs in to the second. Once the
// lock is freed both rows are still there, the log file names all three
// writes, the log pane shows, and its new session starts with who signed in
// where.
TEST_F(SignInSwitch, AccountWritesHeldAtASwitchAreNamedInTheLogFile)
{
    ASSERT_NO_FATAL_FAILURE(HoldAProjectDeleteOfTheFirst());
    ASSERT_TRUE(ChooseDepartment("竞价组", "liqiang"));
    for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
        if (auto* window = dynamic_cast<CAccountManagerWnd*>(sub)) {
            CSkinListCtrl* list = window->List();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
        }
    QCoreApplication::processEvents();
    frame->OnCommand(31413);
    frame->DepartmentTree()->SelectItem(FindTreeItem(*frame->DepartmentTree(), "市场部"));
    QCoreApplication::processEvents();
    frame->OnCommand(31399);
    const size_t asked = boxes.Calls().size();

    ASSERT_TRUE(SignInAndLoad(1)) << codepage::WideToUtf8(LastBox());
    const std::vector<std::string> told = LogLines("切换登录：");
    db->Exec("unlock tables");
    ASSERT_TRUE(PumpUntil([&] { return db->Running(kProjectDeleteLock) == 0; }, kStackLimitMs));
    PumpUntil([] { return false; }, 500);  // anything of the first sign-in still on its way

    EXPECT_EQ(db->One("select count(*) from user where userid='liqiang'"), "1");
    EXPECT_EQ(db->One("select count(*) from department where ID=5"), "1");
    EXPECT_EQ(db->One("select count(*) from project where projectid=1"), "1");
    ASSERT_EQ(told.size(), 1u);
    for (const char* write : {"删除项目“口腔医院品牌推广”", "删除账户“liqiang”", "删除部门“市场部”"})
        EXPECT_NE(told[0].find(write), std::string::npos) << write << " in " << told[0];
    EXPECT_TRUE(LogFileHas(told[0])) << told[0];
    EXPECT_TRUE(frame->LogDock()->isVisible()) << "the user sees what was lost";
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/switch-names-lost-writes.png")));
    EXPECT_EQ(boxes.Calls().size(), asked) << "the first sign-in's answers reach no box of the second";
    const std::vector<std::string> signedIn = LogLines("======== 用户“admin”登录集团 2 ========");
    EXPECT_EQ(signedIn.size(), 1u);
    EXPECT_TRUE(LogFileHas("======== 用户“admin”登录集团 2 ========"));
}

// A delete held by a lock that is freed while the switch waits for it: it
// is done, and the log says so.
TEST_F(SignInSwitch, AWriteDoneDuringTheWaitIsLoggedAsDone)
{
    ASSERT_NO_FATAL_FAILURE(HoldAProjectDeleteOfTheFirst());
    frame->OnCommand(30001);
    DoubleClick(1);
    ASSERT_TRUE(PumpUntil([&] { return Dialog().Progress()->StatusText() == QStringLiteral("正在完成上次登录的操作……"); }));
    db->Exec("unlock tables");
    ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn(); }, kStackLimitMs)) << codepage::WideToUtf8(LastBox());

    const std::string done = "登录结束前已完成------删除项目“口腔医院品牌推广”";
    EXPECT_EQ(LogLines(done).size(), 1u);
    EXPECT_TRUE(LogFileHas(done));
    EXPECT_EQ(db->One("select count(*) from project where projectid=1"), "0");
}

// A query of a few hundred keywords whose results MySQL holds back (the
// table word locked) when the user signs in to the second organisation: the
// results found are named in the log as lost, none lands in either
// database, and the second organisation's tables are as they were.
TEST_F(SignInSwitch, AQueryWhoseStoresAreHeldStoresNothingInTheSecondOrganisation)
{
    Start({{"zhaomin", "Demo-Staff-2014", "1", ""}, {"zhaomin", "Demo-Staff-2014", "2", ""}});
    ASSERT_TRUE(SignInAndLoad(0)) << codepage::WideToUtf8(LastBox());
    const QPointer<CChildFrame> monitor = OpenMonitor(*frame, "种植牙");
    ASSERT_TRUE(monitor);
    ASSERT_EQ(monitor->Model().Count(), 6 + kMoreKeywords);
    const auto secondsTables = SecondsTables();
    const auto firstsResults = db->Rows("checksum table word, urls");

    db->Exec("lock tables word write");
    frame->OnCommand(kStartQuery);
    // Each store is one compound statement, which first checks the
    // account's right to its keyword's project; the server shows the part
    // that runs.
    auto storesUnderWay = [&] { return db->Running("select count(*) into right_found from user"); };
    ASSERT_TRUE(PumpUntil([&] { return storesUnderWay() > 0; }, kStackLimitMs));
    PumpUntil([] { return false; }, 1000);  // more results find the store held

    // While the held stores keep the monitor closing, it stays out of sight.
    frame->OnCommand(30001);
    DoubleClick(1);
    ASSERT_TRUE(PumpUntil([&] { return Dialog().Progress()->StatusText() == QStringLiteral("正在完成上次登录的操作……"); }));
    EXPECT_TRUE(monitor && monitor->isHidden());
    ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn(); }, kStackLimitMs)) << codepage::WideToUtf8(LastBox());
    LogLines("登录已结束，");
    db->Exec("unlock tables");
    ASSERT_TRUE(PumpUntil([&] { return storesUnderWay() == 0; }, kStackLimitMs));
    PumpUntil([] { return false; }, 1000);  // anything of the first sign-in still on its way

    EXPECT_EQ(SecondsTables(), secondsTables);
    EXPECT_EQ(db->Rows("checksum table word, urls"), firstsResults);
    // One line, its count that of the keywords it names, each named once.
    const std::vector<std::string> lost = LogLines("登录已结束，");
    ASSERT_EQ(lost.size(), 1u);
    const std::string marker = " 个关键词结果未能保存，已丢失------";
    const size_t at = lost[0].find(marker);
    ASSERT_NE(at, std::string::npos) << lost[0];
    const int count = std::stoi(lost[0].substr(std::string("登录已结束，").size()));
    std::vector<std::string> names;
    const std::string list = lost[0].substr(at + marker.size()), separator = "、";
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(separator, start), list.size());
        names.push_back(list.substr(start, end - start));
        start = end + separator.size();
    }
    EXPECT_EQ(int(names.size()), count) << lost[0];
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a keyword named twice: " << lost[0];
    EXPECT_TRUE(LogFileHas(lost[0]));
    EXPECT_TRUE(frame->LogDock()->isVisible()) << "the user sees what was lost";
}

// The log files of the program's start, one after the other.
std::string LogFiles(const std::string& dataFolder)
{
    std::string text;
    for (const QString& name : QDir(QString::fromStdString(dataFolder + "/log")).entryList({"*.log"}, QDir::Files))
        text += ReadFile(dataFolder + "/log/" + name.toStdString());
    return text;
}

// How the program is asked to end: its window's close (文件 → 退出 closes
// it), or a termination signal, as a desktop's logout sends.
class ProgramEnd : public SignInSwitch, public ::testing::WithParamInterface<int> {};

// An exit while a project delete waits for a locked table ends the sign-in
// as a switch does: the wait is shown, the delete is stopped on the server
// and named in the log file, and none of the program's connections stays. A
// signal takes the same road, then ends the event loops with its status.
TEST_P(ProgramEnd, StopsAHeldDeleteAndNamesItInTheLogFile)
{
    ASSERT_NO_FATAL_FAILURE(HoldAProjectDeleteOfTheFirst());
    const std::string projects = db->One("select count(*) from project");

    const int signal = GetParam();
    TerminationWatch watch([&](std::function<void()> ended) { frame->EndProgram(std::move(ended)); });
    if (signal == 0)
        frame->close();
    else
        raise(signal);
    ASSERT_TRUE(PumpUntil([&] { return Dialog().Progress()->isVisible(); }));
    EXPECT_TRUE(frame->isVisible()) << "the window went before the sign-in ended";
    EXPECT_EQ(Dialog().Progress()->StatusText(), QStringLiteral("正在完成本次登录的操作……"));
    EXPECT_EQ(Dialog().Progress()->windowTitle(), QStringLiteral("正在退出，请稍候..."));
    EXPECT_FALSE(Dialog().Progress()->CanCancel());
    if (signal == 0) {
        QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
        EXPECT_TRUE(Dialog().Progress()->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/exit-finishing-work.png")));
    }
    if (signal != 0) {
        // The program's main loop ends once the window has gone.
        QTimer hang;
        QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        hang.start(kStackLimitMs);
        EXPECT_EQ(QCoreApplication::exec(), 128 + signal);
        EXPECT_EQ(watch.ExitStatus(), 128 + signal);
    }
    ASSERT_TRUE(PumpUntil([&] { return !frame->isVisible(); }, kStackLimitMs));
    // The stopped delete's answer comes after its failure is logged: it
    // reaches the window, and no box tells what the log names (a box would
    // keep the program after its window has gone).
    const std::string failed = codepage::WideToUtf8(L"失败------");
    ASSERT_TRUE(PumpUntil([&] { return LogFiles(data.Path()).find(failed) != std::string::npos; }, kStackLimitMs));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (const MessageBoxCall& box : boxes.Calls())
        EXPECT_EQ(box.text.find(L"失败"), std::wstring::npos) << codepage::WideToUtf8(box.text);
    frame.reset();
    app.ExitInstance();

    EXPECT_TRUE(db->WaitUntilGone(kProjectDeleteLock)) << "the delete still waits on the server";
    const std::string connections = "select count(*) from information_schema.processlist where db='" + db->Name() +
                                    "' and id <> connection_id()";
    EXPECT_TRUE(PumpUntil([&] { return db->One(connections) == "0"; }, kStackLimitMs)) << db->One(connections);
    db->Exec("unlock tables");
    EXPECT_EQ(db->One("select count(*) from project"), projects);
    const std::string log = LogFiles(data.Path());
    EXPECT_NE(log.find("退出程序：本次登录的 1 项操作未完成（执行中被中断、未提交 1 项：删除项目“"), std::string::npos) << log;
    EXPECT_EQ(log.find("切换登录："), std::string::npos) << "an exit's losses read as a switch's";
}

// With plink stopped the delete's statement cannot be stopped on the
// server: the exit does not wait for the tunnel longer than a short while,
// names the delete and says that its statement may wait on the server until
// its lock wait ends. It does not commit once its client has gone.
TEST_F(SignInSwitch, AnExitWithAStoppedTunnelSaysItsStatementMayStillWaitOnTheServer)
{
    ASSERT_NO_FATAL_FAILURE(HoldAProjectDeleteOfTheFirst());
    const std::string projects = db->One("select count(*) from project");
    const pid_t plink = TunnelProcess().ProcessId();
    ASSERT_EQ(kill(plink, SIGSTOP), 0);

    frame->close();
    // The work's wait, then a stop that gets no answer.
    ASSERT_TRUE(PumpUntil([&] { return !frame->isVisible(); }, kStackLimitMs));
    const std::string log = LogFiles(data.Path());
    EXPECT_NE(log.find(codepage::WideToUtf8(L"退出程序：本次登录的 1 项操作未完成（执行中被中断、未提交 1 项：删除项目“")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(codepage::WideToUtf8(L"退出程序：本次登录的 1 条语句因 SSH 隧道无响应未能在服务器上停止，"
                                            L"可能仍在服务器上等待锁，直到锁等待超时")),
              std::string::npos)
        << log;
    EXPECT_EQ(db->Running(kProjectDeleteLock), 1) << "the log says more than happened";

    // The program's end ends plink, which cuts the statement's client off.
    kill(plink, SIGKILL);
    frame.reset();
    app.ExitInstance();
    db->Exec("unlock tables");
    EXPECT_TRUE(PumpUntil([&] { return db->Running(kProjectDeleteLock) == 0; }, kStackLimitMs));
    EXPECT_EQ(db->One("select count(*) from project"), projects) << "the delete committed after the exit";
}

// An exit while two monitors query a search server that does not answer
// ends each run as a stop does: the log file has each run's end line,
// naming its category.
TEST_F(SignInSwitch, AnExitDuringQueriesLogsTheEndOfEveryRunItCut)
{
    sim->SetFault("*", {.failure = searchsim::Failure::Stall});
    Start({{"zhaomin", "Demo-Staff-2014", "1", ""}});
    ASSERT_TRUE(SignInAndLoad(0)) << codepage::WideToUtf8(LastBox());
    const struct {
        const char* category;
        int keywords;
    } runs[] = {{"种植牙", 6 + kMoreKeywords}, {"牙齿矫正", 4}};
    for (const auto& run : runs) {
        const QPointer<CChildFrame> monitor = OpenMonitor(*frame, run.category);
        ASSERT_TRUE(monitor) << run.category;
        ASSERT_EQ(monitor->Model().Count(), run.keywords) << run.category;
        frame->OnCommand(kStartQuery);
        ASSERT_TRUE(monitor->IsRunning()) << run.category << codepage::WideToUtf8(LastBox());
    }
    ASSERT_TRUE(PumpUntil([&] { return sim->Hits("*") >= 2; }, kStackLimitMs));

    frame->close();
    ASSERT_TRUE(PumpUntil([&] { return !frame->isVisible(); }, kStackLimitMs));
    frame.reset();
    app.ExitInstance();
    const std::string log = LogFiles(data.Path());
    for (const auto& run : runs)
        EXPECT_NE(log.find("任务已停止：已查询 0 个，未查询 " + std::to_string(run.keywords) + " 个------" + run.category),
                  std::string::npos)
            << log;
}

std::string ProgramEndName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 0 ? "WindowClose" : sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(By, ProgramEnd, ::testing::Values(0, SIGTERM), ProgramEndName);

// How a sign-in to group 1 fails while group 1 is signed in.
enum class Fault {
    NoDatabase,              // the tunnel opens; no database answers behind it
    DatabaseAccountRefused,  // the server refuses the profile's database account
    WrongPassword,           // the user's password is not the account's
};

struct FailedSignIn {
    const char* name;
    Fault fault;
    std::wstring box;    // what the box says first
    std::string reason;  // in the log line
};

void PrintTo(const FailedSignIn& failure, std::ostream* out)
{
    *out << failure.name;
}

class SignInFailureLog : public SignInStack, public ::testing::WithParamInterface<FailedSignIn> {
protected:
    void SetUp() override
    {
        SignInStack::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        db->Exec("delete from user");
        db->LoadDemo();
    }

    // The next sign-in fails for `fault`.
    void Break(Fault fault)
    {
        switch (fault) {
        case Fault::NoDatabase: {
            // The tunnel always forwards to the server's port 3306, which
            // this sshd of the test's own opens to nobody: the database is
            // as unreachable as when the organisation's MariaDB is down.
            REQUIRE_STACK(shared);
            stack = std::make_unique<PrivateStack>(shared);
            profile.sshHost = stack->Env().Get("VORN_SSH_HOST");
            profile.hostKey = stack->Env().Get("VORN_SSH_HOSTKEY");
            break;
        }
        case Fault::DatabaseAccountRefused:
            profile.mysqlPassword = "not-the-db-password";
            break;
        case Fault::WrongPassword:
            return;
        }
        UseProfile(config, profile);
    }

    // The texts of the log file's lines (UTF-8, the line ends cut) that
    // name a sign-in to a group, in their order.
    std::vector<std::string> SignInLines() const
    {
        std::vector<std::string> lines;
        std::istringstream log(LogFiles(data.Path()));
        for (std::string line; std::getline(log, line);)
            if (line.find("登录集团") != std::string::npos)
                lines.push_back(line.substr(line.rfind('\t') + 1, line.find_last_not_of('\r') - line.rfind('\t')));
        return lines;
    }

    std::unique_ptr<PrivateStack> stack;
};

// The failed sign-in is named with its group, account and reason, after the
// line that ends the session it reset; neither the server's text nor a
// password is in the log file.
TEST_P(SignInFailureLog, TheLogFileSaysTheSessionEndedAndWhichSignInFailedWhy)
{
    const FailedSignIn& failure = GetParam();
    const std::string password = failure.fault == Fault::WrongPassword ? "Wrong-Pass-1" : "Demo-Staff-2014";
    const std::vector<std::string> secrets = {"Demo-Admin-2014", password, profile.sshPassword, profile.mysqlPassword};
    Start({{"admin", "Demo-Admin-2014", "1", ""}, {"zhaomin", password, "1", ""}});
    ASSERT_TRUE(SignInAndLoad(0)) << codepage::WideToUtf8(LastBox());
    ASSERT_NO_FATAL_FAILURE(Break(failure.fault));

    ASSERT_FALSE(SignInAndLoad(1));
    const std::wstring shown = LastBox();
    ASSERT_TRUE(shown.starts_with(failure.box)) << codepage::WideToUtf8(shown);
    const std::string failed = "用户“zhaomin”登录集团 1 失败：" + failure.reason;
    EXPECT_EQ(SignInLines(), (std::vector<std::string>{"======== 用户“admin”登录集团 1 ========",
                                                       "======== 用户“admin”登录集团 1 已结束 ========", failed}));

    const std::string log = LogFiles(data.Path());
    if (failure.fault != Fault::WrongPassword) {
        const std::string serversText = codepage::WideToUtf8(shown.substr(shown.find(L'\n') + 1));
        ASSERT_FALSE(serversText.empty()) << "the server's text is shown under the sentence";
        EXPECT_EQ(log.find(serversText), std::string::npos) << serversText;
    }
    for (const std::string& secret : secrets)
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    // The log pane has it too; shown here, for people to look at.
    EXPECT_EQ(LogLines(failed).size(), 1u);
    frame->LogDock()->show();
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1360, 820);
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/sign-in-failure-logged-") +
                                   QString::fromUtf8(failure.name) + QStringLiteral(".png")));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SignInFailureLog,
    ::testing::Values(
        FailedSignIn{"NoDatabase", Fault::NoDatabase, L"无法连接数据库，或与数据库的连接已中断、超时（请检查网络后重试）。\n",
                     "无法连接数据库"},
        FailedSignIn{"DatabaseAccountRefused", Fault::DatabaseAccountRefused,
                     L"数据库拒绝了登录（数据库账号或密码不对）。\nAccess denied", "无法连接数据库"},
        FailedSignIn{"WrongPassword", Fault::WrongPassword, L"用户名或者密码错误！", "用户名或者密码错误"}),
    [](const ::testing::TestParamInfo<FailedSignIn>& failure) { return std::string(failure.param.name); });

} // namespace
