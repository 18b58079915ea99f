#pragma once

#include "CaptionBar.h"
#include "ChildTemplates.h"
#include "CommandRules.h"
#include "DepartmentPane.h"
#include "FrameSession.h"
#include "MessageLayer.h"
#include "MyMFCShellTreeCtrl.h"
#include "SerialWorker.h"
#include "VornChildFrame.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class AccountCommands;
class BrowserFailureLog;
class CAccountManagerDlg;
class CategoryCommands;
class InclusionCommands;
class CCategoryWnd;
class CompetitorPane;
class CProgressDlg;
class FrameWrites;
class ProjectCommands;
struct Failure;
class SessionLoads;
class CMyRibbonBar;
class COutlookBar;
class COutputWnd;
class LogPaneFeed;
class CSkinListCtrl;
class CVornApp;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class WebPages;

// The program's main window: the ribbon, the navigation bar with the
// category pane and the domain list, the caption bar, the log pane and the
// status bar around the child windows. It is the receiver of most private
// messages and turns every ribbon command into an action; database work
// never runs in its handlers.
class CMainFrame : public QMainWindow {
public:
    explicit CMainFrame(CVornApp& app);
    ~CMainFrame() override;

    // Builds the window and starts the log thread; false when a step fails.
    bool OnCreate();
    // After OnCreate, at start-up: lays the window out, shows it maximised
    // and brings up the sign-in dialog in its middle.
    void ShowAtStartUp();
    HWND Handle() const { return port_->Handle(); }

    // The commands' states after the rules have run; applied to the ribbon
    // after every handled message and command.
    FrameSnapshot Snapshot() const;
    void UpdateCommandUI();
    void OnCommand(unsigned int id);

    // The program's end, asked by 文件 → 退出, the window's close or a
    // termination signal: the sign-in ends first, as a switch ends it (the
    // bounded wait, the stop on the server, the named log line), then the
    // window closes and `closed` runs. An end already under way is not
    // started again; `closed` then runs once it is over.
    void EndProgram(std::function<void()> closed = {});

    // Enters or leaves the signed-in state: the rules follow it, and the
    // account category is shown to an administrator only.
    void SetSignedIn(bool signedIn, bool administrator);
    // The session's categories have arrived.
    bool IsSignedIn() const { return session_.signedIn; }
    const FrameSession& Session() const { return session_; }

    CAccountManagerDlg* SignInDialog() const { return signInDialog_; }
    CMyRibbonBar* Ribbon() const { return ribbon_; }
    CCaptionBar* CaptionBar() const { return captionBar_; }
    COutlookBar* NavigationBar() const { return navigation_; }
    QDockWidget* NavigationDock() const { return navigationDock_; }
    CCategoryWnd* CategoryPane() const { return categoryPane_; }
    CSkinListCtrl* DomainList() const { return domainList_; }
    COutputWnd* LogPane() const { return logPane_; }
    QDockWidget* LogDock() const { return logDock_; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    CProgressDlg* ProgressDialog() const { return progress_; }
    CMyMFCShellTreeCtrl* DepartmentTree() const { return departments_.Tree(); }
    int RankMode() const { return rankMode_; }
    int RibbonCategory() const { return ribbonCategory_; }
    // The projects of the project combo, in its order.
    const std::vector<ProjectInfo>& AllowedProjects() const;

    // The keyword monitor open for a category, and the categories' side of
    // the frame.
    void AddMonitor(HTREEITEM category, CVornChildFrame* monitor);
    CVornChildFrame* MonitorOf(HTREEITEM category) const;
    CategoryCommands& Categories() const { return *categories_; }
    InclusionCommands& Inclusion() const { return *inclusion_; }
    WebPages& Web() const { return *webPages_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Focus that leaves a widget (hidden with its ribbon page or pane,
    // disabled under it, or the Tab key) goes on along the focus chain, but
    // never into a child window behind the one in front: that window would
    // come to the front, and the ribbon with it.
    bool focusNextPrevChild(bool next) override;

private:
    LRESULT WindowProc(Message& message);
    void RunWhenClosed();

    bool CreateRibbon();
    void CreateStatusBar();
    bool CreateOutlookBar();
    void CreateDockingWindows();
    void OnApplicationLook(int look);
    void ToggleView(unsigned int id);

    void OnInitLayout();
    // A session's first or last log line, of the signed-in user and group.
    void RecordSession(std::string (*line)(const std::wstring& user, const std::wstring& groupId));
    void OnLostWorkNamed();
    void OnLoggedIn();
    void OnLogoutReset();
    void OnReloadSession();
    void CreateDepartmentTree();
    void RemoveDepartmentTree();
    void ShowAdministratorCategories(bool show);
    void OnCategoriesLoaded(Message& message);
    void OnSessionLoadFailed(const Failure& failure);
    // The signed-in account lost a right a write needed: the dialogs open for
    // it go, and the sign-in dialog is offered.
    void OfferSignInAgain();
    bool IsCurrent(const Message& message) const { return int(message.lParam) == session_.generation; }
    // Starts a new generation: what is still on its way for the old one is
    // dropped when it arrives.
    void NewGeneration();
    // The session's loads and writes are no longer its: what they still
    // answer is dropped, as at a new sign-in.
    void DropSessionAnswers();
    void OnRibbonCategoryChanged(int index);
    void OnOutlookPageChanged(int page, bool chosenByUser);
    void OnChildFrameActive(HWND frame);
    void OnChildClosed(QPointer<CVornChildFrame>& window, HWND frame);

    CVornChildFrame* OpenSingleInstance(QPointer<CVornChildFrame>& window, ChildKind kind,
                                        const QString& title);
    CVornChildFrame* OpenCompetitorFrame();
    CVornChildFrame* OpenSingleInstance(QPointer<CVornChildFrame>& window, ChildKind kind,
                                        const std::function<void(CVornChildFrame&)>& entitle);
    CVornChildFrame* ActiveChild() const;
    bool IsMonitor(const CVornChildFrame* frame) const;
    // Whether the widget may take the focus that leaves another one.
    bool TakesPassedFocus(const QWidget* widget) const;
    // Shows the navigation bar on the page and the log pane or not, and
    // hides the caption bar.
    void ShowNavigationPage(int page, bool logPane);
    void UpdateTitle();

    CVornApp& app_;
    MessagePort* port_;

    FrameSession session_;
    CommandFlags flags_;
    int rankMode_ = 1;
    int ribbonCategory_ = 1;
    int outlookPage_ = -1;
    // The window a ribbon tab last brought forward, until another window
    // is activated.
    HWND windowOfTab_ = kNoWindow;
    // The window whose activation the ribbon last followed or left alone,
    // and the ribbon's count of activations when the window in front last
    // changed: a window that tells of its activation again (retitled, say),
    // or one whose activation the user has followed with a tab before its
    // notice came, leaves the ribbon as the user set it.
    HWND activationHeard_ = kNoWindow;
    unsigned ribbonAtActivation_ = 0;
    int applicationLook_;
    HTREEITEM departmentItem_ = kNoTreeItem;
    // Lost work was named before the session's first page showed.
    bool lostWorkUnseen_ = false;

    // The database work of the session and its commands, one task at a
    // time; joined before the frame's parts go.
    SerialWorker database_;
    std::unique_ptr<SessionLoads> loads_;
    // Posts every write of the categories' and the projects' commands.
    std::unique_ptr<FrameWrites> writes_;
    std::unique_ptr<CategoryCommands> categories_;
    std::unique_ptr<ProjectCommands> projectCommands_;
    std::unique_ptr<CompetitorPane> competitor_;
    std::unique_ptr<WebPages> webPages_;
    // An address no browser took is told in the log pane.
    std::unique_ptr<BrowserFailureLog> browserFailures_;
    std::unique_ptr<InclusionCommands> inclusion_;
    DepartmentPane departments_;
    std::unique_ptr<AccountCommands> accounts_;
    CProgressDlg* progress_ = nullptr;

    CAccountManagerDlg* signInDialog_ = nullptr;
    // Where the program's end stands: the window goes once the sign-in has
    // ended.
    enum class Ending { kNone, kEndingSignIn, kSignInEnded, kClosed };
    Ending ending_ = Ending::kNone;
    // What runs once the window has closed at the program's end.
    std::vector<std::function<void()>> whenClosed_;
    CMyRibbonBar* ribbon_ = nullptr;
    CCaptionBar* captionBar_ = nullptr;
    QLabel* versionPane_ = nullptr;
    COutlookBar* navigation_ = nullptr;
    QDockWidget* navigationDock_ = nullptr;
    CCategoryWnd* categoryPane_ = nullptr;
    CSkinListCtrl* domainList_ = nullptr;
    COutputWnd* logPane_ = nullptr;
    std::unique_ptr<LogPaneFeed> logFeed_;
    QDockWidget* logDock_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;

    // The single-instance child windows; each is cleared by its closed message.
    QPointer<CVornChildFrame> accountWindow_;
    QPointer<CVornChildFrame> competitorFrame_;
    QPointer<CVornChildFrame> projectsWindow_;
};
