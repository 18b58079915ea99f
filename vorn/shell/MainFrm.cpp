#include "MainFrm.h"

#include "AccountManagerDlg.h"
#include "CategoryWnd.h"
#include "CommandIcons.h"
#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "OutlookBar.h"
#include "OutputWnd.h"
#include "ProfileSettings.h"
#include "SkinListCtrl.h"
#include "Version.h"
#include "VisualStyles.h"
#include "VornApp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The navigation bar's pages and the ribbon categories they go with.
constexpr int kCategoryPage = 0;
constexpr int kDomainPage = 1;
constexpr int kDepartmentPage = 2;

enum RibbonCategoryIndex {
    kHomeCategory = 1,
    kKeywordCategory = 2,
    kMediaCategory = 3,
    kInclusionCategory = 4,
    kProjectCategory = 5,
    kAccountCategory = 6,
};

} // namespace

CCaptionBar::CCaptionBar(QWidget* parent) : QWidget(parent), text_(new QLabel(this))
{
    setObjectName(QStringLiteral("CaptionBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(text_);
}

void CCaptionBar::SetText(const QString& text)
{
    text_->setText(text);
}

QString CCaptionBar::Text() const
{
    return text_->text();
}

CMainFrame::CMainFrame(CVornApp& app)
    : app_(app), port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); })),
      applicationLook_(profile::ApplicationLook())
{
    setWindowTitle(QString::fromUtf8(kFrameTitle));
    setWindowState(Qt::WindowMaximized);
}

CMainFrame::~CMainFrame()
{
    // The child windows go with the widget base; the frame must not hear of it.
    if (mdiArea_)
        disconnect(mdiArea_, nullptr, this, nullptr);
    StopLogThread();
    CloseLog();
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
        UpdateTitle();
        UpdateCommandUI();
    });

    InitLog();
    signInDialog_ = new CAccountManagerDlg(app_, this, Handle());
    signInDialog_->OnCreate();
    OnApplicationLook(applicationLook_);
    if (!CreateRibbon())
        return false;
    CreateStatusBar();
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    if (!CreateOutlookBar())
        return false;
    CreateDockingWindows();

    if (!logThread_.Start(&CMainFrame::LogThread, this))
        return false;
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

    domainList_ = CSkinListCtrl::Create(CSkinListCtrl::kDomainList, nullptr);
    if (!domainList_)
        return false;
    domainList_->notifyWindow = Handle();
    domainList_->parentWindow = Handle();
    domainList_->setShowGrid(true);
    domainList_->InsertColumn(0, QString(), 60);
    domainList_->InsertColumn(1, QStringLiteral("域名"), 150);
    domainList_->InsertColumn(2, QStringLiteral("总数"), 60);

    navigation_->AddPage(categoryPane_, QStringLiteral("分类列表"),
                         CommandIcon(2, QStringLiteral("分"), 24));
    navigation_->AddPage(domainList_, QStringLiteral("推广分析"),
                         CommandIcon(0, QStringLiteral("推"), 24));

    navigationDock_ = new QDockWidget(QStringLiteral("快捷方式"), this);
    navigationDock_->setObjectName(QStringLiteral("NavigationDock"));
    navigationDock_->setWidget(navigation_);
    navigationDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, navigationDock_);
    resizeDocks({navigationDock_}, {282}, Qt::Horizontal);
    return true;
}

void CMainFrame::CreateDockingWindows()
{
    logPane_ = new COutputWnd;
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
    signedIn_ = signedIn;
    administrator_ = signedIn && administrator;
    if (!signedIn)
        flags_.category = false;
    ribbon_->ShowCategory(kProjectCategory, false);
    ribbon_->ShowCategory(kAccountCategory, administrator_);
    UpdateCommandUI();
}

void CMainFrame::AddMonitor(HTREEITEM category, CVornChildFrame* monitor)
{
    monitors_[category] = monitor;
}

// ---- command states ----

CVornChildFrame* CMainFrame::ActiveChild() const
{
    return dynamic_cast<CVornChildFrame*>(mdiArea_ ? mdiArea_->activeSubWindow() : nullptr);
}

CVornChildFrame* CMainFrame::MonitorOf(HTREEITEM category) const
{
    auto found = monitors_.find(category);
    return found == monitors_.end() ? nullptr : found->second.data();
}

bool CMainFrame::IsMonitor(const CVornChildFrame* frame) const
{
    if (!frame)
        return false;
    for (const auto& [item, monitor] : monitors_)
        if (monitor == frame)
            return true;
    return false;
}

FrameSnapshot CMainFrame::Snapshot() const
{
    FrameSnapshot frame;
    frame.signedIn = signedIn_;
    frame.administrator = administrator_;
    CVornChildFrame* active = ActiveChild();
    frame.activeChildIsMonitor = IsMonitor(active);
    frame.activeMonitorHasSelection = frame.activeChildIsMonitor && active->HasSelection();
    frame.departmentItemIsRoot = departmentItem_ != kNoTreeItem && departmentItem_ == departmentRootItem_;
    frame.accountWindowOpen = accountWindow_;
    frame.accountWindowHasSelection = accountWindow_ && accountWindow_->HasSelection();
    frame.projectsWindowOpen = projectsWindow_;
    frame.projectsTreeHasSelection = projectsWindow_ && projectsWindow_->HasSelection();
    const CVornChildFrame* current = MonitorOf(currentCategoryItem_);
    frame.currentCategoryHasMonitor = current != nullptr;
    frame.currentMonitorRunning = current && current->IsRunning();
    frame.inclusionFrameOpen = inclusionFrame_;
    frame.inclusionRunning = inclusionFrame_ && inclusionFrame_->IsRunning();
    frame.captionBarVisible = captionBar_ && !captionBar_->isHidden();
    frame.logPaneVisible = logDock_ && !logDock_->isHidden();
    frame.statusBarVisible = !statusBar()->isHidden();
    frame.rankMode = rankMode_;
    frame.applicationLook = applicationLook_;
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
    } else if (id == command::kAbout) {
        ShowMessageBox(this, QString::fromUtf8(kFrameTitle).toStdWString(), L"关于 Vorn");
    } else if (id == command::kExit) {
        close();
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
        OnLoggedIn();
        break;
    case WM_LOGOUT_RESET:
        OnLogoutReset();
        break;
    case WM_RIBBON_CATEGORY_CHANGED:
        OnRibbonCategoryChanged(int(message.wParam));
        break;
    case WM_OUTLOOK_PAGE_CHANGED:
        OnOutlookPageChanged(int(message.wParam));
        break;
    case WM_CHILD_FRAME_ACTIVE:
        OnChildFrameActive(message.lParam);
        break;
    case WM_CHILD_SELECTION_CHANGED:  // the rules run below
        break;
    case WM_LOG_TEXT_QUEUED:
        OnLogTextQueued();
        break;
    case WM_APPEND_LOG_LINE:
        OnLogLine(message);
        break;
    case WM_COMPETITOR_FRAME_CLOSED:
        OnChildClosed(competitorFrame_, message.lParam);
        break;
    case WM_ACCOUNT_WND_CLOSED:
        OnChildClosed(accountWindow_, message.lParam);
        break;
    case WM_PROJECT_FRAME_CLOSED:
        OnChildClosed(projectsWindow_, message.lParam);
        break;
    case WM_URLCHECK_FRAME_CLOSED:
        OnChildClosed(inclusionFrame_, message.lParam);
        break;
    default:  // WM_KEYWORDS_LOADED among them: nothing to do
        return 0;
    }
    UpdateCommandUI();
    return 0;
}

void CMainFrame::OnInitLayout()
{
    captionBar_->hide();
    ribbon_->ShowCategory(kProjectCategory, false);
    ribbon_->ShowCategory(kAccountCategory, false);
}

// The session begins: the panes come up, and an administrator gets the
// account category.
void CMainFrame::OnLoggedIn()
{
    UserRecord user;
    app_.GetUserInfo(user);
    administrator_ = user.isadmin != 0;
    logDock_->show();
    navigationDock_->show();
    ribbon_->ShowCategory(kAccountCategory, administrator_);
}

// A new sign-in begins: the session of the last one ends first.
void CMainFrame::OnLogoutReset()
{
    SetSignedIn(false, false);
}

void CMainFrame::ShowNavigationPage(int page, bool logPane)
{
    navigation_->SetActivePage(page);
    navigationDock_->show();
    logDock_->setVisible(logPane);
    captionBar_->hide();
}

void CMainFrame::OnRibbonCategoryChanged(int index)
{
    if (!signedIn_)
        return;
    switch (index) {
    case kHomeCategory:
        captionBar_->RemoveText();
        ShowNavigationPage(kCategoryPage, IsMonitor(ActiveChild()));
        break;
    case kKeywordCategory: {
        auto found = monitors_.find(currentCategoryItem_);
        if (found != monitors_.end()) {
            if (!found->second)
                return;
            mdiArea_->setActiveSubWindow(found->second);
        }
        captionBar_->RemoveText();
        ShowNavigationPage(kCategoryPage, true);
        break;
    }
    case kMediaCategory:
        OpenSingleInstance(competitorFrame_, ChildKind::CompetitorView, QStringLiteral("推广关键词"));
        ShowNavigationPage(kDomainPage, false);
        break;
    case kInclusionCategory: {
        CVornChildFrame* inclusion =
            OpenSingleInstance(inclusionFrame_, ChildKind::InclusionCheck, QStringLiteral("收录"));
        navigationDock_->hide();
        logDock_->hide();
        if (inclusion && !inclusion->IsRunning() && inclusion->ResultCount() > 0)
            captionBar_->show();
        break;
    }
    case kProjectCategory:
        OpenSingleInstance(projectsWindow_, ChildKind::ProjectsWindow, QStringLiteral("集团项目设置"));
        ShowNavigationPage(kCategoryPage, false);
        break;
    case kAccountCategory:
        OpenSingleInstance(accountWindow_, ChildKind::AccountWindow, QStringLiteral("部门用户管理"));
        ShowNavigationPage(kDepartmentPage, false);
        break;
    default:
        break;
    }
    navigation_->update();
    ribbonCategory_ = index;
}

void CMainFrame::OnOutlookPageChanged(int page)
{
    if (page == outlookPage_ || !signedIn_)
        return;
    static constexpr int kCategoryOfPage[] = {kKeywordCategory, kMediaCategory, kAccountCategory};
    if (page >= 0 && page < 3)
        ribbon_->SetActiveCategory(kCategoryOfPage[page]);
    outlookPage_ = page;
}

void CMainFrame::OnChildFrameActive(LPARAM frame)
{
    CVornChildFrame* active = ActiveChild();
    if (!active || ToLParam(active) != frame)
        return;
    int category = 0;
    if (active == accountWindow_)
        category = kAccountCategory;
    else if (active == inclusionFrame_)
        category = kInclusionCategory;
    else if (active == projectsWindow_)
        category = kProjectCategory;
    else if (active == competitorFrame_)
        category = kMediaCategory;
    for (const auto& [item, monitor] : monitors_) {
        if (monitor == active) {
            categoryPane_->Tree()->SelectItem(item);
            currentCategoryItem_ = item;
            category = kKeywordCategory;
        }
    }
    if (category != 0 && ribbon_->ActiveCategory() != category)
        ribbon_->SetActiveCategory(category);
}

void CMainFrame::OnChildClosed(QPointer<CVornChildFrame>& window, LPARAM frame)
{
    if (!window || ToLParam(window.data()) == frame)
        window.clear();
}

CVornChildFrame* CMainFrame::OpenSingleInstance(QPointer<CVornChildFrame>& window, ChildKind kind,
                                                const QString& title)
{
    if (window) {
        mdiArea_->setActiveSubWindow(window);
        return window;
    }
    CVornChildFrame* frame = app_.Templates().Create(kind, Handle());
    if (!frame)
        return nullptr;
    window = frame;
    mdiArea_->addSubWindow(frame);
    frame->SetFrameTitle(title);
    frame->show();
    return frame;
}

void CMainFrame::UpdateTitle()
{
    const QString title = QString::fromUtf8(kFrameTitle);
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    setWindowTitle(active ? active->windowTitle() + QStringLiteral(" - ") + title : title);
}

// The log pane follows a change of the system's fonts.
void CMainFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ApplicationFontChange && logPane_)
        logPane_->ApplyFont();
    QMainWindow::changeEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    for (auto& [item, monitor] : monitors_) {
        if (!monitor)
            continue;
        monitor->hide();
        monitor->Shutdown();
    }
    event->accept();
}

// ---- the log relay ----

void CMainFrame::OnLogTextQueued()
{
    if (const DWORD thread = logThread_.ThreadId())
        PostThreadMessage(thread, WM_SHOW_LOG_LINE, 0, 0);
}

// Takes one line from the application's queue per WM_SHOW_LOG_LINE and hands
// it to the log pane on the user-interface thread.
void CMainFrame::LogThread()
{
    platform::ThreadMessage message;
    while (platform::GetThreadMessage(message)) {
        if (message.message != WM_SHOW_LOG_LINE)
            continue;
        MYSTRING_QV::CMyString line = app_.LogLines().Pop();
        PostMessage(Handle(), WM_APPEND_LOG_LINE, 0, 0,
                    MakePayload(std::string(line.GetString())));
    }
}

void CMainFrame::OnLogLine(Message& message)
{
    const std::string* line = message.Payload<std::string>();
    logPane_->AppendLine(line ? *line : std::string());
    if (logPane_->GetLineCount() > kMaxLogLines)
        logPane_->ClearLines();
}

void CMainFrame::StopLogThread()
{
    if (const DWORD thread = logThread_.ThreadId())
        PostThreadMessage(thread, WM_QUIT, 0, 0);
    logThread_.Join(INFINITE);
}
