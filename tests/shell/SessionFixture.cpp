/*
 * Seeds a scratch database with departments, users, projects, categories, fingerprints and
 * keywords, then builds and shows a main frame on it. The helpers drive that frame as a user
 * would: signing in, selecting tree items, pressing ribbon commands, picking projects and clicking
 * rows of the account window. Others read back state: tree texts, logins, log-file lines, log-pane
 * lines and table checksums. Signing in is split into steps. SetUser gives the app the user's
 * record and the session's rights, BeginSignIn posts WM_LOGGED_IN, and SignIn pumps events until
 * the frame is signed in or a message box appears. TearDown destroys the frame before the
 * fixture's other members go.
 */
#include "SessionFixture.h"

#include "SignInFixtures.h"
#include "SignIn.h"

#include "AccountManagerWnd.h"
#include "CategoryCommands.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "FingerPrtManager.h"
#include "GroupUrlEditDlg.h"
#include "Messages.h"
#include "OutputWnd.h"
#include "MyRibbonBar.h"
#include "Session.h"
#include "SkinListCtrl.h"
#include "StackEnv.h"
#include "StepBounds.h"
#include "ToolBarForCombox.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

void SessionFixture::SetUp()
{
    // The current project is the process's: it outlives a frame, as it
    // outlives a sign-in, so an earlier test may have switched it.
    SetCurrentProjectId(0);
    REQUIRE_STACK(env);
    Open(env);
}

void SessionFixture::Open(const StackEnv& env)
{
    // The final 1 overwrites any value an earlier test set, so this test's logs land under its own
    // temporary folder, which LogCount reads as data / "log".
    setenv("VORN_DATA_DIR", data.Path().c_str(), 1);
    db = std::make_unique<ScratchDatabase>(env);
    db->Exec("insert into department (ID, departmentname, parentid) values (1, '总经办', 0), (2, '推广部', 1)");
    db->Exec("insert into user (userid, pwd, isadmin, realname, departmentid, projectincharge) values "
             "('admin', 'x', 1, '王建国', 1, '1;2'), ('staff', 'x', 0, '张丽', 2, '2'), "
             "('nobody', 'x', 0, '', 2, '')");
    db->Exec("insert into project (projectid, projectname, groupurl) values "
             "(1, '瑞禾口腔', 'ruihekq.com\\nruihe-dental.cn'), (2, '第二项目', 'second.example'), "
             "(9, '别人的项目', '')");
    // Rows with parentid 0 are a project's top category; 成人矫正 (4) hangs under 牙齿矫正 (3), which
    // makes the three-level tree the fixture's tests walk.
    db->Exec("insert into category (categoryid, projectid, categoryname, parentid, ismenu, arrfingerprint) values "
             "(1, 1, '瑞禾口腔', 0, 1, NULL), (2, 1, '种植牙', 1, 1, '1,2'), (3, 1, '牙齿矫正', 1, 1, '3'), "
             "(4, 1, '成人矫正', 3, 1, ''), (5, 2, '第二项目', 0, 1, NULL), (6, 2, '家装', 5, 1, '1')");
    db->Exec("insert into fingerprint (id, name) values (1, '400-660-8765'), (2, '010-65988765'), (3, '建国路88号')");
    db->Exec("insert into word (wordid, categoryid, wordname, wordtype) values "
             "(1, 2, '北京种植牙', 2), (2, 2, '种植牙价格', 1), (3, 2, '半口种植牙', 0), (4, 3, '牙齿矫正', 2), "
             "(5, 6, '装修', 0)");
    frame = std::make_unique<CMainFrame>(app);
    ASSERT_TRUE(frame->OnCreate());
    // SendMessage delivers WM_INIT_LAYOUT synchronously, so the layout exists before the frame is
    // resized and shown.
    SendMessage(frame->Handle(), WM_INIT_LAYOUT);
    frame->resize(1280, 800);
    frame->show();
}

void SessionFixture::TearDown()
{
    // Destroying the frame first and then flushing DeferredDelete runs the deleteLater requests it
    // and the test queued, while app, db and boxes still exist; those members are destroyed only
    // after TearDown returns.
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SessionFixture::SetUser(const std::string& user)
{
    // Exactly one row is required; ASSERT_EQ returns from this void function on failure, so no
    // record is built for an unknown user.
    const auto rows = db->Rows("select isadmin, projectincharge from user where userid='" + user + "'");
    ASSERT_EQ(rows.size(), 1u) << user;
    UserRecord record{};
    CopyToField(record.userid, user);
    // isadmin arrives as text, so "1" becomes 1 and "0" becomes 0.
    record.isadmin = std::atoi(rows[0][0].c_str());
    CopyToField(record.projectincharge, rows[0][1]);
    // The writes of the session are checked for this user's rights.
    SetSignInStaff(CurrentSignIn(), user);
    app.SetUserInfo(record);
}

void SessionFixture::BeginSignIn(const std::string& user)
{
    SetUser(user);
    PostMessage(frame->Handle(), WM_LOGGED_IN);
}

bool SessionFixture::SignIn(const std::string& user)
{
    // The box count is taken first, so any box that appears during the wait fails the sign-in,
    // even one that arrives alongside a successful sign-in. For example, with before = 0 and one
    // box shown, the result is false.
    const size_t before = boxes.Calls().size();
    BeginSignIn(user);
    return PumpUntil([&] { return frame->IsSignedIn() || boxes.Calls().size() > before; },
                     step_bounds::kSignIn.count()) &&
           boxes.Calls().size() == before;
}

std::vector<std::string> SessionFixture::TreeTexts() const
{
    return IndentedTexts(*frame->CategoryPane()->Tree());
}

std::vector<std::string> SessionFixture::IndentedTexts(const CMyMFCShellTreeCtrl& tree)
{
    std::vector<std::string> texts;
    // The generic lambda takes itself as self so it can recurse. An item at depth 2 is prefixed
    // with four blanks.
    auto walk = [&](auto& self, HTREEITEM item, int depth) -> void {
        texts.push_back(std::string(std::size_t(depth) * 2, ' ') + tree.GetItemText(item).toStdString());
        for (HTREEITEM child : tree.GetChildItems(item))
            self(self, child, depth + 1);
    };
    // kNoTreeItem as the parent yields the top-level items.
    for (HTREEITEM top : tree.GetChildItems(kNoTreeItem))
        walk(walk, top, 0);
    return texts;
}

HTREEITEM SessionFixture::Item(const std::string& name) const
{
    return FindTreeItem(*frame->CategoryPane()->Tree(), name);
}

CChildFrame* SessionFixture::OpenMonitor(const std::string& name)
{
    return ::OpenMonitor(*frame, name);
}

void SessionFixture::Select(const std::string& name)
{
    const HTREEITEM item = Item(name);
    ASSERT_NE(item, kNoTreeItem) << name;
    frame->CategoryPane()->Tree()->SelectItem(item);
    // The selection reaches the frame's category state through events, so the wait polls until
    // CurrentItem matches.
    ASSERT_TRUE(PumpUntil([&] { return frame->Categories().CurrentItem() == item; })) << name;
}

void SessionFixture::Press(unsigned int command)
{
    QAction* button = frame->Ribbon()->Action(command);
    ASSERT_NE(button, nullptr) << command << " is no ribbon command";
    button->trigger();
}

void SessionFixture::PickProject(int index)
{
    QComboBox* combo = frame->CategoryPane()->ProjectBar()->Combo();
    combo->setCurrentIndex(index);
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so it is emitted
    // here to reach the frame's handler.
    emit combo->activated(index);
}

void SessionFixture::ChooseFromTreeMenu(unsigned int command)
{
    // The command is posted, not sent, so the caller must pump events before it takes effect.
    PostMessage(frame->Handle(), WM_TREE_MENU_COMMAND, command);
}

std::function<void(CFingerPrtManager&)> SessionFixture::CheckOnlyFingerprint(int row)
{
    // ModalAnswer runs this on every poll, so the early return makes it wait until the dialog has
    // loaded before checking one row and saving.
    return [row](CFingerPrtManager& dialog) {
        if (!dialog.IsLoaded())
            return;
        QTreeWidget* names = dialog.NameList();
        for (int name = 0; name < names->topLevelItemCount(); ++name)
            names->topLevelItem(name)->setCheckState(0, name == row ? Qt::Checked : Qt::Unchecked);
        dialog.SaveButton()->click();
    };
}

CAccountManagerWnd* SessionFixture::AccountWindow() const
{
    // Returns the first sub-window of that type in the MDI area's list.
    for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
        if (auto* window = dynamic_cast<CAccountManagerWnd*>(sub))
            return window;
    return nullptr;
}

HTREEITEM SessionFixture::Department(const std::string& name) const
{
    return FindTreeItem(*frame->DepartmentTree(), name);
}

std::vector<std::string> SessionFixture::Logins() const
{
    std::vector<std::string> logins;
    if (CAccountManagerWnd* window = AccountWindow())
        for (int row = 0; row < window->RowCount(); ++row)
            logins.push_back(window->CellText(row, 0).toStdString());
    return logins;
}

bool SessionFixture::Choose(const std::string& name, std::vector<std::string> logins)
{
    frame->DepartmentTree()->SelectItem(Department(name));
    return PumpUntil([&] { return Logins() == logins; });
}

void SessionFixture::Click(const std::string& login)
{
    const std::vector<std::string> logins = Logins();
    const auto row = int(std::find(logins.begin(), logins.end(), login) - logins.begin());
    CSkinListCtrl* list = AccountWindow()->List();
    // Column 1 of the login's row is clicked at the centre of its cell.
    const QRect cell = list->visualRect(list->model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();  // the ribbon's rules hear of it
}

std::function<void(CGroupUrlEditDlg&)> SessionFixture::GroupUrlsSetTo(const QString& urls)
{
    return [urls](CGroupUrlEditDlg& dialog) {
        if (!dialog.IsLoaded())
            return;
        dialog.Edit()->setPlainText(urls);
        dialog.OkButton()->click();
    };
}

int SessionFixture::LogCount(const std::string& text) const
{
    int count = 0;
    // Every file in the log folder is read. A line counts once however often the text occurs in
    // it.
    for (const auto& file : std::filesystem::directory_iterator(data / "log")) {
        std::ifstream in(file.path());
        for (std::string line; std::getline(in, line);)
            count += line.find(text) != std::string::npos;
    }
    return count;
}

std::string SessionFixture::Checksums(const std::string& tables) const
{
    std::string sums;
    // Each CHECKSUM TABLE row holds the table name and then its checksum, so two tables give a
    // string like "123;456;".
    for (const auto& row : db->Rows("checksum table " + tables))
        sums += row[1] + ";";
    return sums;
}

bool SessionFixture::LogPaneHas(const std::wstring& start) const
{
    const QListWidget* pane = frame->LogPane()->List();
    for (int row = 0; row < pane->count(); ++row)
        if (pane->item(row)->text().toStdWString().rfind(start, 0) == 0)
            return true;
    return false;
}
