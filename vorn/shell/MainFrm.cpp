#include "MainFrm.h"

#include "AccountCommands.h"
#include "AccountManagerDlg.h"
#include "AppTitle.h"
#include "CategoryCommands.h"
#include "CategoryWnd.h"
#include "CommandIcons.h"
#include "CompetitorPane.h"
#include "FailureNotice.h"
#include "FrameWrites.h"
#include "InclusionCommands.h"
#include "Log.h"
#include "LogRecord.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "OutputWnd.h"
#include "ProfileSettings.h"
#include "ProjectCommands.h"
#include "ProgressDlg.h"
#include "Session.h"
#include "SessionLoads.h"
#include "SignInLines.h"
#include "ShellOpen.h"
#include "SiteAddresses.h"
#include "SkinListCtrl.h"
#include "Version.h"
#include "VisualStyles.h"
#include "VornApp.h"
#include "WebPages.h"

#include "CodePage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// The navigation bar's pages and the ribbon categories they go with.
constexpr int kCategoryPage = 0;
constexpr int kDomainPage = 1;
constexpr int kDepartmentPage = 2;
constexpr int kNavigationWidth = 282;

enum RibbonCategoryIndex {
    kHomeCategory = 1,
    kKeywordCategory = 2,
    kMediaCategory = 3,
    kInclusionCategory = 4,
    kProjectCategory = 5,
    kAccountCategory = 6,
};

} // namespace

CMainFrame::CMainFrame(CVornApp& app)
    : app_(app), port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); })),
      applicationLook_(profile::ApplicationLook())
{
    setWindowTitle(QString::fromUtf8(kFrameTitle));
    setWindowState(Qt::WindowMaximized);
}

CMainFrame::~CMainFrame()
{
    SetSignInOffer({});
    // The child windows go with the widget base; the frame must not hear of it.
    if (mdiArea_)
        disconnect(mdiArea_, nullptr, this, nullptr);
    database_.Join(SerialWorker::kDropBacklog);
}

bool CMainFrame::OnCreate()
{
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setViewMode(QMdiArea::TabbedView);
    mdiArea_->setTabsClosable(true);
    mdiArea_->setTabsMovable(true);
    mdiArea_->setDocumentMode(true);
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] {
        if (ribbon_)
            ribbonAtActivation_ = ribbon_->Activations();
        UpdateTitle();
        UpdateCommandUI();
    });

    InitLog();
    signInDialog_ = new CAccountManagerDlg(app_, this, Handle());
    signInDialog_->OnCreate();
    // Queued: the box that told the refusal may sit in a dialog's own loop.
    SetSignInOffer([frame = QPointer<CMainFrame>(this)] {
        if (frame)
            QTimer::singleShot(0, frame, [frame] {
                if (frame)
                    frame->OfferSignInAgain();
            });
    });
    OnApplicationLook(applicationLook_);
    if (!CreateRibbon())
        return false;
    CreateStatusBar();
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    if (!CreateOutlookBar())
        return false;
    CreateDockingWindows();

    if (!database_.Start())
        return false;
    loads_ = std::make_unique<SessionLoads>(database_, Handle(), app_.LogLines());
    projectCommands_ = std::make_unique<ProjectCommands>(
        ProjectCommands::Host{this, session_, *writes_, *loads_, *categoryPane_, *categories_, progress_,
                              projectsWindow_, [this] { NewGeneration(); },
                              [this] { app_.SetUserInfo(session_.user); },
                              [this](const Failure& failure) { OnSessionLoadFailed(failure); }});
    browserFailures_ = std::make_unique<BrowserFailureLog>(app_.LogLines(), Handle());
    webPages_ = std::make_unique<WebPages>(
        [this](QPointer<CVornChildFrame>& window, ChildKind kind, const QString& title) {
            return OpenSingleInstance(window, kind, title);
        });
    accounts_ = std::make_unique<AccountCommands>(AccountCommands::Host{
        this, Handle(), app_.LogLines(), session_, *writes_, departments_, departmentItem_, flags_.department,
        accountWindow_,
        [this] { return OpenSingleInstance(accountWindow_, ChildKind::AccountWindow, QStringLiteral("部门用户管理")); },
        [this](bool administratorChanged) {
            app_.SetUserInfo(session_.user);
            if (administratorChanged)
                OnReloadSession();
            else
                loads_->LoadProjects(session_.signInGeneration);
        },
        [this] { loads_->LoadDepartments(session_.signInGeneration); }});
    UpdateCommandUI();
    return true;
}

bool CMainFrame::CreateRibbon()
{
    QFile file(QStringLiteral(":/vorn/ribbon.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto layout = ParseRibbonLayout(file.readAll());
    if (!layout)
        return false;
    ribbon_ = new CMyRibbonBar(*layout);
    ribbon_->SetOwner(Handle());
    ribbon_->SetCommandHandler([this](unsigned int id) { OnCommand(id); });

    captionBar_ = new CCaptionBar;
    inclusion_ = std::make_unique<InclusionCommands>(InclusionCommands::Host{this, *captionBar_});
    auto* top = new QWidget(this);
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ribbon_);
    column->addWidget(captionBar_);
    setMenuWidget(top);
    return true;
}

void CMainFrame::CreateStatusBar()
{
    versionPane_ = new QLabel(QStringLiteral("程序版本：") + QString::fromUtf8(kProgramVersion));
    statusBar()->addWidget(versionPane_);
    statusBar()->addPermanentWidget(new QLabel(QStringLiteral("    ")));
}

bool CMainFrame::CreateOutlookBar()
{
    navigation_ = new COutlookBar;
    navigation_->SetOwner(Handle());

    categoryPane_ = new CCategoryWnd;
    categoryPane_->SetNotifyWnd(Handle());
    categoryPane_->Tree()->SetAdministratorCheck([this] {
        UserRecord user;
        app_.GetUserInfo(user);
        return user.isadmin != 0;
    });
    writes_ = std::make_unique<FrameWrites>(database_, Handle(), app_.LogLines());
    categories_ = std::make_unique<CategoryCommands>(
        CategoryCommands::Host{this, Handle(), mdiArea_, app_.Templates(), session_, database_, *writes_,
                               [this](unsigned int id) { projectCommands_->OnTreeMenuCommand(id); }},
        *categoryPane_->Tree());

    domainList_ = CSkinListCtrl::Create(CSkinListCtrl::kDomainList, nullptr);
    if (!domainList_)
        return false;
    domainList_->notifyWindow = Handle();
    domainList_->parentWindow = Handle();
    domainList_->setShowGrid(true);
    domainList_->InsertColumn(0, QString(), 60);
    domainList_->InsertColumn(1, QStringLiteral("域名"), 150);
    domainList_->InsertColumn(2, QStringLiteral("总数"), 60);
    competitor_ = std::make_unique<CompetitorPane>(
        CompetitorPane::Host{Handle(), this, app_.LogLines(), session_, rankMode_, competitorFrame_,
                             [this] { return OpenCompetitorFrame(); }},
        *domainList_);

    navigation_->AddPage(categoryPane_, QStringLiteral("分类列表"),
                         CommandIcon(2, QStringLiteral("分"), 24));
    navigation_->AddPage(domainList_, QStringLiteral("推广分析"),
                         CommandIcon(0, QStringLiteral("推"), 24));

    navigationDock_ = new QDockWidget(QStringLiteral("快捷方式"), this);
    navigationDock_->setObjectName(QStringLiteral("NavigationDock"));
    navigationDock_->setWidget(navigation_);
    navigationDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, navigationDock_);
    // Wide enough for the project combo, category names with their counts
    // and the domain list's three columns, however the window was laid out
    // before it was first shown.
    navigation_->setMinimumWidth(kNavigationWidth);
    resizeDocks({navigationDock_}, {kNavigationWidth}, Qt::Horizontal);
    return true;
}

void CMainFrame::CreateDockingWindows()
{
    logPane_ = new COutputWnd;
    logFeed_ = std::make_unique<LogPaneFeed>(app_.LogLines(), *logPane_);
    logPane_->List()->SetHideRequest([this] {
        logDock_->hide();
        setFocus();
    });
    logDock_ = new QDockWidget(QStringLiteral("输出"), this);
    logDock_->setObjectName(QStringLiteral("LogDock"));
    logDock_->setWidget(logPane_);
    logDock_->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::BottomDockWidgetArea, logDock_);
    resizeDocks({logDock_}, {200}, Qt::Vertical);
}

void CMainFrame::SetSignedIn(bool signedIn, bool administrator)
{
    session_.signedIn = signedIn;
    session_.administrator = signedIn && administrator;
    if (!signedIn)
        flags_.category = false;
    ShowAdministratorCategories(session_.administrator);
    UpdateCommandUI();
}

const std::vector<ProjectInfo>& CMainFrame::AllowedProjects() const
{
    return projectCommands_->Allowed();
}

void CMainFrame::AddMonitor(HTREEITEM category, CVornChildFrame* monitor)
{
    categories_->AddMonitor(category, monitor);
}

// ---- command states ----

CVornChildFrame* CMainFrame::ActiveChild() const
{
    return dynamic_cast<CVornChildFrame*>(mdiArea_ ? mdiArea_->activeSubWindow() : nullptr);
}

CVornChildFrame* CMainFrame::MonitorOf(HTREEITEM category) const
{
    return categories_->MonitorOf(category);
}

bool CMainFrame::IsMonitor(const CVornChildFrame* frame) const
{
    return categories_->IsMonitor(frame);
}

FrameSnapshot CMainFrame::Snapshot() const
{
    FrameSnapshot frame;
    frame.signedIn = session_.signedIn;
    frame.administrator = session_.administrator;
    CVornChildFrame* active = ActiveChild();
    frame.activeChildIsMonitor = IsMonitor(active);
    frame.activeMonitorHasSelection = frame.activeChildIsMonitor && active->HasSelection();
    frame.departmentItemIsRoot = departmentItem_ != kNoTreeItem && departmentItem_ == departments_.RootItem();
    frame.accountWindowOpen = accountWindow_;
    frame.accountWindowHasSelection = accountWindow_ && accountWindow_->HasSelection();
    frame.projectsWindowOpen = projectsWindow_;
    frame.projectsTreeHasSelection = projectsWindow_ && projectsWindow_->HasSelection();
    const CVornChildFrame* current = MonitorOf(categories_->CurrentItem());
    frame.currentMonitorRunning = current && current->IsRunning();
    const CVornChildFrame* inclusion = inclusion_->Frame();
    frame.inclusionFrameOpen = inclusion;
    frame.inclusionRunning = inclusion && inclusion->IsRunning();
    frame.captionBarVisible = captionBar_ && !captionBar_->isHidden();
    frame.logPaneVisible = logDock_ && !logDock_->isHidden();
    frame.statusBarVisible = !statusBar()->isHidden();
    frame.rankMode = rankMode_;
    frame.applicationLook = applicationLook_;
    frame.siteAddressSet = !site::HomePageUrl().isEmpty();
    return frame;
}

void CMainFrame::UpdateCommandUI()
{
    if (!ribbon_)
        return;
    const FrameSnapshot frame = Snapshot();
    RefreshCommandFlags(frame, flags_);
    ribbon_->ApplyCommandStates(
        [&](unsigned int id) { return CommandStateFor(id, frame, flags_); });
}

void CMainFrame::ShowAtStartUp()
{
    SendMessage(Handle(), WM_INIT_LAYOUT);
    showMaximized();
    OnCommand(command::kLogin);
}

// ---- commands ----

void CMainFrame::OnCommand(unsigned int id)
{
    // A command reaches its handler only while its rule allows it.
    if (!CommandStateFor(id, Snapshot(), flags_).enabled) {
        UpdateCommandUI();
        return;
    }
    if (id == command::kLogin) {
        signInDialog_->ShowCentred();
    } else if (id >= command::kFirstLook && id <= command::kLastLook) {
        OnApplicationLook(int(id));
    } else if (id == command::kViewCaptionBar || id == command::kViewOutputWnd ||
               id == command::kViewStatusBar) {
        ToggleView(id);
    } else if (id == command::kNaturalRank || id == command::kPromotionRank) {
        rankMode_ = rankMode_ == 1 ? 0 : 1;
    } else if (id >= 31111 && id <= 31117) {
        categories_->OnCommand(id);
    } else if (id == 31199) {
        categories_->OnFingerprints();
    } else if (id == 34111) {
        categories_->OnGroupUrls();
    } else if (id == 34113) {
        OnReloadSession();
    } else if (id == 32111) {
        categories_->OnStartQuery();
    } else if (id == 32112) {
        categories_->OnStopQuery();
    } else if (id >= 31211 && id <= 31213) {
        categories_->OnListCommand(id, ActiveChild());
    } else if (InclusionCommands::IsCommand(id)) {
        inclusion_->OnCommand(id);
    } else if (id == 32839) {
        categories_->OnScoring();
    } else if (id >= 31311 && id <= 31499) {
        accounts_->OnCommand(id);
    } else if (id >= 32787 && id <= 32789) {
        projectCommands_->OnCommand(id);
    } else if (id == command::kAbout) {
        ShowMessageBox(this, QString::fromUtf8(kFrameTitle).toStdWString(), L"关于 Vorn");
    } else if (id == 34199) {
        competitor_->CountDomains();
    } else if (id == command::kExit) {
        close();
    } else {
        webPages_->OnCommand(id);
    }
    UpdateCommandUI();
}

void CMainFrame::OnApplicationLook(int look)
{
    if (!visual_styles::IsKnownLook(look))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    applicationLook_ = look;
    qApp->setStyleSheet(visual_styles::StyleSheet(look));
    profile::SetApplicationLook(look);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::ToggleView(unsigned int id)
{
    QWidget* bar = id == command::kViewCaptionBar  ? static_cast<QWidget*>(captionBar_)
                   : id == command::kViewOutputWnd ? static_cast<QWidget*>(logDock_)
                                                   : static_cast<QWidget*>(statusBar());
    if (bar == captionBar_ && bar->isHidden())
        inclusion_->FillCaption();
    bar->setVisible(bar->isHidden());
}

// ---- messages ----

LRESULT CMainFrame::WindowProc(Message& message)
{
    switch (message.id) {
    case WM_INIT_LAYOUT:
        OnInitLayout();
        break;
    case WM_LOGGED_IN:
        RecordSession(SignedInLine);
        OnLoggedIn();
        webPages_->FollowSession();
        break;
    case WM_LOST_WORK_NAMED:
        OnLostWorkNamed();
        break;
    case WM_LOGOUT_RESET:
        // A new sign-in ends the session, even when it then fails.
        RecordSession(SignInEndedLine);
        OnLogoutReset();
        break;
    case WM_RIBBON_CATEGORY_CHANGED:
        OnRibbonCategoryChanged(int(message.wParam));
        break;
    case WM_OUTLOOK_PAGE_CHANGED:
        OnOutlookPageChanged(int(message.wParam), message.lParam == 1);
        break;
    case WM_CHILD_FRAME_ACTIVE:
        OnChildFrameActive(HWND(message.lParam));
        break;
    case WM_CHILD_SELECTION_CHANGED:  // the rules run below
        break;
    case WM_LOG_TEXT_QUEUED:
        if (logFeed_)
            logFeed_->OnLineQueued();
        break;
    case WM_COMPETITOR_FRAME_CLOSED:
        OnChildClosed(competitorFrame_, HWND(message.lParam));
        break;
    case WM_ACCOUNT_WND_CLOSED:
        OnChildClosed(accountWindow_, HWND(message.lParam));
        break;
    case WM_PROJECT_FRAME_CLOSED:
        OnChildClosed(projectsWindow_, HWND(message.lParam));
        break;
    case WM_URLCHECK_FRAME_CLOSED:
        OnChildClosed(inclusion_->FramePointer(), HWND(message.lParam));
        break;
    case WM_CATEGORIES_LOADED:
        OnCategoriesLoaded(message);
        break;
    case WM_DEPARTMENTS_LOADED:
        if (const Failure* failure = message.Payload<Failure>(); failure && !session_.signedIn) {
            if (int(message.lParam) == session_.signInGeneration)
                OnSessionLoadFailed(*failure);
        } else
            accounts_->OnMessage(message);
        break;
    case WM_GROUP_URLS_LOADED:
        if (const auto* urls = message.Payload<std::string>(); urls && IsCurrent(message))
            session_.groupUrls = *urls;
        break;
    case WM_FINGERPRINT_NAMES_LOADED:
        if (auto* names = message.Payload<std::vector<std::string>>(); names && IsCurrent(message))
            session_.fingerprintNames = std::move(*names);
        break;
    case WM_CATEGORY_TREE_SELECTED:
        categories_->OnSelected(HTREEITEM(message.wParam));
        if (message.wParam)
            flags_.category = true;
        break;
    case WM_TREE_MENU_COMMAND:
        categories_->OnCommand(unsigned(message.wParam));
        break;
    default:
        if (!categories_->OnMessage(message) && !projectCommands_->OnMessage(message) &&
            !inclusion_->OnMessage(message) && !competitor_->OnMessage(message) && !webPages_->OnMessage(message) &&
            !accounts_->OnMessage(message))
            return 0;
        break;
    }
    UpdateCommandUI();
    return 0;
}

void CMainFrame::OnInitLayout()
{
    captionBar_->hide();
    ShowAdministratorCategories(false);
}

// Projects and accounts are the administrator's: their ribbon categories
// show for one alone.
void CMainFrame::ShowAdministratorCategories(bool show)
{
    ribbon_->ShowCategory(kProjectCategory, show);
    ribbon_->ShowCategory(kAccountCategory, show);
}

// The session begins: the panes come up, an administrator gets the
// department page and the account category, and the projects load; the
// current project's data follows them.
void CMainFrame::OnLoggedIn()
{
    if (!progress_)
        progress_ = new CProgressDlg(this);
    progress_->Start();
    categoryPane_->CreateProjectBar();
    categoryPane_->setEnabled(true);
    categoryPane_->update();
    logDock_->show();
    navigationDock_->show();
    competitor_->Clear();

    UserRecord user;
    app_.GetUserInfo(user);
    session_.AdoptUser(user);
    session_.signIn = CurrentSignIn();

    if (session_.administrator) {
        if (departments_.Tree())
            departments_.Clear();
        else
            CreateDepartmentTree();
        ShowAdministratorCategories(true);
        loads_->LoadDepartments(session_.signInGeneration);
    }
    loads_->LoadProjects(session_.signInGeneration);
}

void CMainFrame::CreateDepartmentTree()
{
    auto* tree = new CMyMFCShellTreeCtrl(CMyMFCShellTreeCtrl::kDepartmentTree);
    tree->SetNotifyWnd(Handle());
    tree->EnableContextMenu(false);
    departments_.SetTree(tree);
    navigation_->AddPage(tree, QStringLiteral("用户部门管理"), CommandIcon(1, QStringLiteral("部"), 24));
}

void CMainFrame::RemoveDepartmentTree()
{
    departments_.Clear();
    if (CMyMFCShellTreeCtrl* tree = departments_.Tree()) {
        navigation_->RemovePage(tree);
        delete tree;
        departments_.SetTree(nullptr);
    }
}

// The log pane's lines between a session's first and last line are of that
// session: the lines say whose they are.
void CMainFrame::RecordSession(std::string (*line)(const std::wstring& user, const std::wstring& groupId))
{
    UserRecord user;
    app_.GetUserInfo(user);
    RecordLine(app_.LogLines(), Handle(), line(codepage::AnsiToWide(user.userid), GetSessionGroupId()));
}

// The user is to see the line that named it: the pane shows now, and again
// after the sign-in's first page, which would hide it.
void CMainFrame::OnLostWorkNamed()
{
    logDock_->show();
    if (!session_.signedIn)
        lostWorkUnseen_ = true;
}

// A new sign-in begins: the session of the last one ends first, and every
// member of it returns to its first value.
void CMainFrame::OnLogoutReset()
{
    DropSessionAnswers();
    categories_->Reset();
    for (QPointer<CVornChildFrame>* window : {&accountWindow_, &competitorFrame_, &projectsWindow_}) {
        if (*window)
            QMetaObject::invokeMethod(window->data(), &QWidget::close, Qt::QueuedConnection);
        window->clear();
    }
    inclusion_->Reset();
    competitor_->Reset();
    RemoveDepartmentTree();
    ShowAdministratorCategories(false);
    projectCommands_->Reset();
    categoryPane_->setEnabled(false);
    OnApplicationLook(profile::ApplicationLook());
    if (progress_)
        progress_->Finish();

    session_.signedIn = false;
    session_.administrator = false;
    session_.groupUrls.clear();
    flags_ = CommandFlags{};
    ribbonCategory_ = 1;
    rankMode_ = 1;
    outlookPage_ = -1;
    departmentItem_ = kNoTreeItem;
}

// "下载最新数据": the whole session again from the database.
void CMainFrame::OnReloadSession()
{
    OnLogoutReset();
    OnLoggedIn();
}

void CMainFrame::NewGeneration()
{
    loads_->SetGeneration(++session_.generation);
}

void CMainFrame::DropSessionAnswers()
{
    NewGeneration();
    loads_->SetSignInGeneration(++session_.signInGeneration);
}

// The categories arrived: the tree shows them and the session is signed in.
// A load that failed is told and takes the progress dialog down, as a failed
// project list does; the tree stays empty, and at a session's start the
// session stays signed out (OnSessionLoadFailed).
void CMainFrame::OnCategoriesLoaded(Message& message)
{
    if (!IsCurrent(message))
        return;
    const auto* categories = message.Payload<std::vector<CategoryInfo>>();
    if (message.wParam != 1 || !categories) {
        WriteLog("MainFrm", __LINE__, "getCategoryTree failed for project %d", GetCurrentProjectId());
        progress_->Finish();
        if (const Failure* failure = message.Payload<Failure>())
            session_.signedIn ? TellFailure(this, *failure) : OnSessionLoadFailed(*failure);
        return;
    }
    categories_->Build(*categories);
    progress_->Finish();
    const bool signedInBefore = session_.signedIn;
    session_.signedIn = true;
    categoryPane_->update();
    // A sign-in starts on the home tab; the current project loading again
    // (switched, renamed, deleted) leaves the ribbon with the window in front.
    if (!signedInBefore && ribbon_->CategoryCount() > 1)
        ribbon_->SetActiveCategory(kHomeCategory);
}

// A load of a session's start (a sign-in, "下载最新数据") failed: the session
// stays signed out and the user is told once, with the first failure, to
// sign in again; then the sign-in dialog comes up. What the start still
// loads is dropped, so no second box follows and no half-loaded session
// signs in.
void CMainFrame::OnSessionLoadFailed(const Failure& failure)
{
    DropSessionAnswers();
    if (progress_)
        progress_->Finish();
    TellFailure(this, failure, L"无法加载数据，请重新登录。\n" + failure.what + L"失败：", kAppTitle);
    signInDialog_->ShowCentred();
}

void CMainFrame::OfferSignInAgain()
{
    // Nothing they would save can be saved any more under this sign-in.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget);
            dialog && dialog != signInDialog_ && dialog->isModal() && dialog->isVisible())
            dialog->reject();
    signInDialog_->ShowCentred();
}

void CMainFrame::ShowNavigationPage(int page, bool logPane)
{
    navigation_->SetActivePage(page);
    navigationDock_->show();
    logDock_->setVisible(logPane || lostWorkUnseen_);
    lostWorkUnseen_ = false;
    captionBar_->hide();
}

void CMainFrame::OnRibbonCategoryChanged(int index)
{
    if (!session_.signedIn)
        return;
    const CVornChildFrame* inFront = ActiveChild();
    switch (index) {
    case kHomeCategory:
        captionBar_->RemoveText();
        ShowNavigationPage(kCategoryPage, IsMonitor(ActiveChild()));
        break;
    case kKeywordCategory: {
        if (CVornChildFrame* monitor = MonitorOf(categories_->CurrentItem()))
            mdiArea_->setActiveSubWindow(monitor);
        captionBar_->RemoveText();
        ShowNavigationPage(kCategoryPage, true);
        break;
    }
    case kMediaCategory:
        OpenCompetitorFrame();
        ShowNavigationPage(kDomainPage, false);
        break;
    case kInclusionCategory:
        OpenSingleInstance(inclusion_->FramePointer(), ChildKind::InclusionCheck, InclusionCommands::Entitle);
        navigationDock_->hide();
        logDock_->hide();
        inclusion_->ShowSummary();
        break;
    case kProjectCategory:
        // The category is hidden from others, but a message can still name it.
        if (session_.administrator &&
            OpenSingleInstance(projectsWindow_, ChildKind::ProjectsWindow, QStringLiteral("集团项目设置")))
            projectCommands_->ShowInWindow();
        ShowNavigationPage(kCategoryPage, false);
        break;
    case kAccountCategory:
        accounts_->OpenWindow();
        ShowNavigationPage(kDepartmentPage, false);
        break;
    default:
        break;
    }
    // The window the tab brought forward tells of its activation later,
    // maybe after the user clicked the next tab.
    if (CVornChildFrame* brought = ActiveChild(); brought && brought != inFront)
        windowOfTab_ = brought->Handle();
    navigation_->update();
    ribbonCategory_ = index;
}

// Only a page the user chose leads the ribbon: the one a tab shows must not
// take the ribbon on to another tab.
void CMainFrame::OnOutlookPageChanged(int page, bool chosenByUser)
{
    if (page == outlookPage_ || !session_.signedIn)
        return;
    static constexpr int kCategoryOfPage[] = {kKeywordCategory, kMediaCategory, kAccountCategory};
    if (chosenByUser && page >= 0 && page < 3)
        ribbon_->SetActiveCategory(kCategoryOfPage[page]);
    outlookPage_ = page;
}

void CMainFrame::OnChildFrameActive(HWND frame)
{
    CVornChildFrame* active = ActiveChild();
    if (!active || active->Handle() != frame)
        return;
    UpdateTitle();  // the active window may have been retitled
    // Only a window the user chose leads the ribbon, not one a tab showed,
    // and only once: when it came to the front, unless a tab was chosen
    // since.
    const bool chosenByUser = frame != windowOfTab_;
    if (chosenByUser)
        windowOfTab_ = kNoWindow;
    const bool followsRibbon = chosenByUser && frame != activationHeard_ &&
                               ribbon_->Activations() == ribbonAtActivation_;
    activationHeard_ = frame;
    int category = 0;
    if (active == accountWindow_)
        category = kAccountCategory;
    else if (active == inclusion_->Frame())
        category = kInclusionCategory;
    else if (active == projectsWindow_)
        category = kProjectCategory;
    else if (active == competitorFrame_)
        category = kMediaCategory;
    if (const HTREEITEM item = categories_->ItemOf(active); item != kNoTreeItem) {
        // When the window is in front because its category was picked, the
        // tree is left alone: the user may have picked another one since,
        // whose selection is still on its way.
        if (item != categories_->CurrentItem())
            categoryPane_->Tree()->SelectItem(item);
        categories_->SetCurrentItem(item);
        category = kKeywordCategory;
    }
    if (followsRibbon && category != 0 && ribbon_->ActiveCategory() != category)
        ribbon_->SetActiveCategory(category);
}

// By handle, never by address: a window opened meanwhile may live where the
// closed one did.
void CMainFrame::OnChildClosed(QPointer<CVornChildFrame>& window, HWND frame)
{
    if (!window || window->Handle() == frame)
        window.clear();
}

CVornChildFrame* CMainFrame::OpenSingleInstance(QPointer<CVornChildFrame>& window, ChildKind kind,
                                                const QString& title)
{
    return OpenSingleInstance(window, kind, [&title](CVornChildFrame& frame) { frame.SetFrameTitle(title); });
}

CVornChildFrame* CMainFrame::OpenSingleInstance(QPointer<CVornChildFrame>& window, ChildKind kind,
                                                const std::function<void(CVornChildFrame&)>& entitle)
{
    // A window that has left the area is closing (its threads still
    // ending): the command opens a new one instead.
    if (window && window->mdiArea() == mdiArea_) {
        mdiArea_->setActiveSubWindow(window);
        return window;
    }
    CVornChildFrame* frame = app_.Templates().Create(kind, Handle());
    if (!frame)
        return nullptr;
    window = frame;
    mdiArea_->addSubWindow(frame);
    entitle(*frame);
    frame->show();
    return frame;
}

CVornChildFrame* CMainFrame::OpenCompetitorFrame()
{
    return OpenSingleInstance(competitorFrame_, ChildKind::CompetitorView, QStringLiteral("推广关键词"));
}

void CMainFrame::UpdateTitle()
{
    const QString title = QString::fromUtf8(kFrameTitle);
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    setWindowTitle(active ? active->windowTitle() + QStringLiteral(" - ") + title : title);
}

bool CMainFrame::focusNextPrevChild(bool next)
{
    QWidget* from = focusWidget() ? focusWidget() : this;
    // The chain is a ring through every widget of the window: once round.
    for (QWidget* candidate = from;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == from)
            return false;
        if (TakesPassedFocus(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool CMainFrame::TakesPassedFocus(const QWidget* widget) const
{
    if (widget->window() != this || !widget->isVisible() || !widget->isEnabled() ||
        !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
        return false;
    for (const QWidget* up = widget; up && up != this; up = up->parentWidget())
        if (const auto* window = qobject_cast<const QMdiSubWindow*>(up))
            return window == mdiArea_->activeSubWindow();
    return true;
}

// The log pane follows a change of the system's fonts.
void CMainFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ApplicationFontChange && logPane_)
        logPane_->ApplyFont();
    QMainWindow::changeEvent(event);
}

// The exit ends the sign-in first, as a switch does: its work gets the
// bounded wait, what is left is stopped on the server and named in the log;
// the window goes once that is over.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (ending_ == Ending::kNone || ending_ == Ending::kEndingSignIn) {
        event->ignore();
        EndProgram();
        return;
    }
    if (ending_ == Ending::kSignInEnded) {
        for (CVornChildFrame* monitor : categories_->Monitors()) {
            monitor->hide();
            monitor->Shutdown();
        }
        ending_ = Ending::kClosed;
    }
    event->accept();
    RunWhenClosed();
}

void CMainFrame::EndProgram(std::function<void()> closed)
{
    if (closed)
        whenClosed_.push_back(std::move(closed));
    if (ending_ == Ending::kClosed) {
        RunWhenClosed();
        return;
    }
    if (ending_ != Ending::kNone)
        return;  // the end under way closes the window
    ending_ = Ending::kEndingSignIn;
    // The session ends here: a write the end stops is named in the log, and
    // its failure is not told in a box, which would hold the program after
    // its window has gone.
    DropSessionAnswers();
    // The program's own frame: its end is the program's exit.
    if (app_.MainFrame() == this)
        app_.BeginExit();
    signInDialog_->EndForExit([this] {
        ending_ = Ending::kSignInEnded;
        close();
    });
}

void CMainFrame::RunWhenClosed()
{
    for (const std::function<void()>& closed : std::exchange(whenClosed_, {}))
        closed();
}

