#include "DemoSteps.h"

#include "AccountManagerDlg.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "KeywordLoads.h"
#include "LoginDlg.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "MyRibbonBar.h"
#include "SkinListCtrl.h"
#include "VornApp.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

constexpr unsigned int kStartQuery = 32111;  // 开始查询
constexpr std::chrono::seconds kStartLimit{30};

std::string Utf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// Fills the entry dialog of the add button as soon as it is up.
void AnswerEntryDialog(const std::string& groupId, const std::string& account, const std::string& password)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* entry = dynamic_cast<CLoginDlg*>(QApplication::activeModalWidget());
        if (!entry)
            return;
        poll->deleteLater();
        entry->GroupIdEdit()->setText(QString::fromStdString(groupId));
        entry->AccountEdit()->setText(QString::fromStdString(account));
        entry->PasswordEdit()->setText(QString::fromStdString(password));
        entry->accept();
    });
    poll->start(10);
}

// A category item reads "name(count)"; the project's top item has no count.
QString CategoryName(const QString& itemText)
{
    static const QRegularExpression count(QStringLiteral("\\s*\\(\\d+\\)$"));
    return QString(itemText).remove(count);
}

} // namespace

DemoSteps::DemoSteps(CVornApp& app, const MessageBoxRecorder& boxes)
    : app_(app), frame_(*app.MainFrame()), boxes_(boxes), loads_(std::make_unique<KeywordLoads>(frame_.Handle()))
{
    wakeUp_.setInterval(20);
}

DemoSteps::~DemoSteps() = default;

bool DemoSteps::Fail(const std::string& why)
{
    failure_ = why;
    return false;
}

// A box ends the wait even when the step got to its end with it.
bool DemoSteps::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit, const std::string& what)
{
    QElapsedTimer clock;
    clock.start();
    wakeUp_.start();
    bool reached = false;
    for (;;) {
        reached = done();
        if (!boxes_.Calls().empty() || reached || clock.elapsed() >= limit.count())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    wakeUp_.stop();
    if (!boxes_.Calls().empty())
        return Fail("the program said: " + Utf8(boxes_.Calls().front().text));
    if (!reached)
        return Fail(what + " within " + std::to_string(limit.count() / 1000) + " s");
    return true;
}

bool DemoSteps::SignIn(const std::string& groupId, const std::string& account, const std::string& password)
{
    CAccountManagerDlg& signIn = *frame_.SignInDialog();
    AnswerEntryDialog(groupId, account, password);
    signIn.OnAddAccount();
    const int row = signIn.List()->topLevelItemCount() - 1;
    if (!boxes_.Calls().empty() || row < 0)
        return Fail("the account was not saved");
    PostMessage(signIn.Handle(), WM_LIST_ROW_PICKED, WPARAM(row), 1);  // what a double click posts
    return WaitFor([this] { return frame_.IsSignedIn(); }, kSignInLimit, "no signed-in session");
}

std::string DemoSteps::SignedInAs() const
{
    UserRecord user{};
    app_.GetUserInfo(user);
    return std::string(user.userid) + (user.isadmin ? " (administrator)" : "");
}

HTREEITEM DemoSteps::FindCategory(HTREEITEM item, const QString& name) const
{
    const CMyMFCShellTreeCtrl& tree = *frame_.CategoryPane()->Tree();
    if (item == kNoTreeItem || CategoryName(tree.GetItemText(item)) == name)
        return item;
    for (HTREEITEM child : tree.GetChildItems(item))
        if (HTREEITEM found = FindCategory(child, name))
            return found;
    return kNoTreeItem;
}

bool DemoSteps::OpenCategory(const QString& name)
{
    CMyMFCShellTreeCtrl& tree = *frame_.CategoryPane()->Tree();
    const HTREEITEM item = FindCategory(tree.GetRootItem(), name);
    if (item == kNoTreeItem)
        return Fail("the tree has no category " + name.toStdString());
    tree.SelectItem(item);
    return WaitFor(
        [&] {
            monitor_ = dynamic_cast<CChildFrame*>(frame_.MonitorOf(item));
            return monitor_ && loads_->Loads(monitor_) > 0;
        },
        kLoadLimit, "the keyword list of " + name.toStdString() + " did not load");
}

// Whether the run started is seen either while it runs or, when it ended
// between two looks, by its reload.
bool DemoSteps::RunQuery()
{
    if (!monitor_)
        return Fail("no keyword monitor is open");
    loads_->Watch(monitor_);
    QAction* start = frame_.Ribbon()->Action(kStartQuery);
    if (!start || !WaitFor([start] { return start->isEnabled(); }, kLoadLimit, "开始查询 was not enabled"))
        return false;
    const int loadsBefore = loads_->IdleLoads();
    start->trigger();
    auto ended = [&] { return !monitor_ || loads_->IdleLoads() > loadsBefore; };
    if (!WaitFor([&] { return ended() || monitor_->IsRunning(); }, kStartLimit, "the query did not start") ||
        !WaitFor(ended, kQueryLimit, "the query did not end"))
        return false;
    return monitor_ ? true : Fail("the keyword monitor closed during the query");
}

std::vector<QStringList> DemoSteps::Rows() const
{
    std::vector<QStringList> rows;
    if (!monitor_)
        return rows;
    const CSkinListCtrl& list = *monitor_->List();
    for (int row = 0; row < list.GetItemCount(); ++row) {
        QStringList& cells = rows.emplace_back();
        for (int column = 1; column <= 8; ++column)
            cells << list.GetItemText(row, column);
    }
    return rows;
}
