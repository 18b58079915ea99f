/*
 * Drives the running program through a demo: signing in, opening a category's keyword monitor,
 * running a query, running an inclusion check and exporting its report, then reading back list
 * rows and the caption. Each step returns false on failure and leaves the reason in failure_
 * through Fail. Waiting is done by WaitFor, which pumps the event loop until a condition holds, a
 * time limit passes or a message box is recorded. Modal dialogs are answered by polling timers
 * that must be started before the command that opens them. OpenCategory sets monitor_, which
 * RunQuery and Rows need, and RunInclusionCheck sets inclusion_, which ExportInclusionReport and
 * InclusionRows need.
 */
#include "DemoSteps.h"

#include "AccountManagerDlg.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "ExcelWriter.h"
#include "FileDialog.h"
#include "HighColorPropertySheet.h"
#include "InclusionCommands.h"
#include "KeywordLoads.h"
#include "LoginDlg.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyListCtrl.h"
#include "MyRibbonBar.h"
#include "SkinListCtrl.h"
#include "StoreUrlManagerFram.h"
#include "VornApp.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// The ribbon command id that RunQuery triggers.
constexpr unsigned int kStartQuery = 32111;  // 开始查询
// The ribbon category index that RunInclusionCheck activates.
constexpr int kInclusionCategory = 4;
// How long RunQuery waits for the query to show it started. Its end has a separate limit,
// kQueryLimit.
constexpr std::chrono::seconds kStartLimit{30};

// Goes through QString, so wide box texts reach failure messages as UTF-8.
std::string Utf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

// Fills the entry dialog of the add button as soon as it is up.
void AnswerEntryDialog(const std::string& groupId, const std::string& account, const std::string& password)
{
    // Parented to qApp, so it outlives this function. It polls every 10 ms until a CLoginDlg is
    // the active modal widget. It must be started before the command that opens the dialog,
    // because that command returns only once the dialog is answered.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* entry = dynamic_cast<CLoginDlg*>(QApplication::activeModalWidget());
        if (!entry)
            return;
        // deleteLater, because the timer is still inside its own timeout signal.
        poll->deleteLater();
        entry->GroupIdEdit()->setText(QString::fromStdString(groupId));
        entry->AccountEdit()->setText(QString::fromStdString(account));
        entry->PasswordEdit()->setText(QString::fromStdString(password));
        entry->accept();
    });
    poll->start(10);
}

// Fills the query sheet of 导入链接 as soon as it is up and confirms it. A
// sheet that refuses the texts (and says why in a box) is cancelled, so the
// command returns either way.
void AnswerQuerySheet(const QStringList& urls, const QStringList& keywords)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* sheet = dynamic_cast<CHighColorPropertySheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        poll->deleteLater();
        // One URL per line, the form the list edits take.
        const std::wstring urlLines = urls.join(QLatin1Char('\n')).toStdWString();
        // Without keywords, the URL page is used. With keywords, the rank page gets both lists.
        if (keywords.isEmpty()) {
            sheet->Tabs()->setCurrentIndex(CHighColorPropertySheet::kUrlPage);
            sheet->UrlPage()->UrlEdit()->SetText(urlLines);
        } else {
            sheet->Tabs()->setCurrentIndex(CHighColorPropertySheet::kRankPage);
            sheet->RankPage()->KeywordEdit()->SetText(keywords.join(QLatin1Char('\n')).toStdWString());
            sheet->RankPage()->UrlEdit()->SetText(urlLines);
        }
        sheet->OkButton()->click();
        // A sheet still visible after OK is one that refused its input.
        if (sheet->isVisible())
            sheet->reject();
    });
    poll->start(10);
}

// The list's rows as it shows them, columns first to last.
std::vector<QStringList> ShownRows(const CSkinListCtrl& list, int firstColumn, int lastColumn)
{
    // firstColumn and lastColumn are both included, so 1 to 8 gives eight cells per row.
    std::vector<QStringList> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        QStringList& cells = rows.emplace_back();
        for (int column = firstColumn; column <= lastColumn; ++column)
            cells << list.GetItemText(row, column);
    }
    return rows;
}

// A category item reads "name(count)"; the project's top item has no count.
QString CategoryName(const QString& itemText)
{
    // Removes one trailing "(digits)" and the whitespace before it, so "Shoes (12)" becomes
    // "Shoes". A text without a count is unchanged.
    static const QRegularExpression count(QStringLiteral("\\s*\\(\\d+\\)$"));
    return QString(itemText).remove(count);
}

} // namespace

// loads_ counts keyword loads on the main frame's handle. wakeUp_ fires every 20 ms while WaitFor
// runs, so a wait with WaitForMoreEvents never blocks longer than that between checks.
DemoSteps::DemoSteps(CVornApp& app, const MessageBoxRecorder& boxes)
    : app_(app), frame_(*app.MainFrame()), boxes_(boxes), loads_(std::make_unique<KeywordLoads>(frame_.Handle()))
{
    wakeUp_.setInterval(20);
}

DemoSteps::~DemoSteps() = default;

// Keeps only the latest reason and returns false, so a step can end with return Fail(...).
bool DemoSteps::Fail(const std::string& why)
{
    failure_ = why;
    return false;
}

bool DemoSteps::Silent()
{
    // True when no box was recorded. Otherwise the step fails with the text of the first recorded
    // box.
    return boxes_.Calls().empty() || Fail("the program said: " + Utf8(boxes_.Calls().front().text));
}

// A box ends the wait even when the step got to its end with it.
bool DemoSteps::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit, const std::string& what)
{
    QElapsedTimer clock;
    clock.start();
    wakeUp_.start();
    bool reached = false;
    for (;;) {
        // The condition is checked before any events are processed, so a step that is already done
        // returns at once.
        reached = done();
        if (!boxes_.Calls().empty() || reached || clock.elapsed() >= limit.count())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    wakeUp_.stop();
    if (!Silent())
        return false;
    // The limit is shown in whole seconds, so 1500 ms reads as 1 s.
    if (!reached)
        return Fail(what + " within " + std::to_string(limit.count() / 1000) + " s");
    return true;
}

bool DemoSteps::SignIn(const std::string& groupId, const std::string& account, const std::string& password)
{
    CAccountManagerDlg& signIn = *frame_.SignInDialog();
    AnswerEntryDialog(groupId, account, password);
    // Runs synchronously. The timer fills in and accepts the dialog inside it, so when it returns
    // the new account is the last top-level row.
    signIn.OnAddAccount();
    const int row = signIn.List()->topLevelItemCount() - 1;
    // A box raised while saving, or an empty list, leaves no account to pick.
    if (!boxes_.Calls().empty() || row < 0)
        return Fail("the account was not saved");
    PostMessage(signIn.Handle(), WM_LIST_ROW_PICKED, WPARAM(row), 1);  // what a double click posts
    return WaitFor([this] { return frame_.IsSignedIn(); }, kSignInLimit, "no signed-in session");
}

std::string DemoSteps::SignedInAs() const
{
    // Value-initialised before GetUserInfo fills it in.
    UserRecord user{};
    app_.GetUserInfo(user);
    // For example, user 1001 with admin rights reads "1001 (administrator)".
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
    // The monitor is looked up again on every check because it may appear only after some events
    // are processed. At least one keyword load must have happened.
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
    // Watching starts before the trigger, so loads caused by the run are counted.
    loads_->Watch(monitor_);
    QAction* start = frame_.Ribbon()->Action(kStartQuery);
    if (!start || !WaitFor([start] { return start->isEnabled(); }, kLoadLimit, "开始查询 was not enabled"))
        return false;
    // The count before the trigger is the baseline. One more idle load means the run's reload
    // happened, for example 3 before and 4 after.
    const int loadsBefore = loads_->IdleLoads();
    start->trigger();
    // A monitor that went away also ends the wait and is reported below as closed.
    auto ended = [&] { return !monitor_ || loads_->IdleLoads() > loadsBefore; };
    // The first wait ends once the run is running or has already ended. The second wait ends once
    // it has ended.
    if (!WaitFor([&] { return ended() || monitor_->IsRunning(); }, kStartLimit, "the query did not start") ||
        !WaitFor(ended, kQueryLimit, "the query did not end"))
        return false;
    return monitor_ ? true : Fail("the keyword monitor closed during the query");
}

bool DemoSteps::Click(unsigned int command, const std::string& label)
{
    QAction* action = frame_.Ribbon()->Action(command);
    if (!action || !WaitFor([action] { return action->isEnabled(); }, kLoadLimit, label + " was not enabled"))
        return false;
    action->trigger();
    return true;
}

bool DemoSteps::RunInclusionCheck(const QStringList& urls, const QStringList& keywords)
{
    frame_.Ribbon()->SetActiveCategory(kInclusionCategory);
    if (!WaitFor(
            [this] {
                inclusion_ = dynamic_cast<CStoreUrlManagerFram*>(frame_.Inclusion().Frame());
                return inclusion_ != nullptr;
            },
            kLoadLimit, "the inclusion check did not open"))
        return false;
    AnswerQuerySheet(urls, keywords);
    // Import opens the query sheet, which the timer answers. Silent reports a box the sheet raised
    // when it refused.
    if (!Click(InclusionCommands::kImport, "导入链接") || !Silent())
        return false;
    // The model must hold one entry per given URL, so three URLs give three entries.
    if (!inclusion_ || inclusion_->Model().Count() != urls.size())
        return Fail("the inclusion check did not take the URLs");
    if (!Click(InclusionCommands::kStart, "收录检测"))
        return false;
    // A check that closed also ends the wait, and is reported after it.
    auto ended = [this] { return !inclusion_ || (!inclusion_->IsRunning() && !CaptionText().isEmpty()); };
    if (!WaitFor(ended, kInclusionLimit, "the inclusion check did not end"))
        return false;
    return inclusion_ ? true : Fail("the inclusion check closed during the check");
}

bool DemoSteps::ExportInclusionReport(const QString& path)
{
    if (!inclusion_)
        return Fail("no inclusion check is open");
    // Answers the save dialog with path and records the call. It lasts until the function returns.
    FileDialogRecorder dialogs(path);
    if (!Click(InclusionCommands::kExport, "导出报表"))
        return false;
    if (dialogs.Calls().empty())
        return Fail("导出报表 asked for no file");
    // The wait looks for the name XlsxSavePath derives from path, not for path itself.
    const QString written = QString::fromStdString(XlsxSavePath(path.toStdString()));
    return WaitFor([&] { return QFile::exists(written); }, kLoadLimit, "the report was not written");
}

std::vector<QStringList> DemoSteps::Rows() const
{
    // Columns 1 to 8 of the monitor's list, or no rows without a monitor.
    return monitor_ ? ShownRows(*monitor_->List(), 1, 8) : std::vector<QStringList>();
}

std::vector<QStringList> DemoSteps::InclusionRows() const
{
    // Columns 1 to 6 of the inclusion list, or no rows without an inclusion check.
    return inclusion_ ? ShownRows(*inclusion_->List(), 1, 6) : std::vector<QStringList>();
}

QString DemoSteps::CaptionText() const
{
    return frame_.CaptionBar()->Text();
}
