/*
 * Hosts one web page in a child frame. Navigate builds the browser once, gives it a locked-down
 * page and loads the address, and LoadAnew reuses that browser for later addresses. Both methods
 * check IsWebAddress first, and the page repeats that check on every navigation, so links and
 * redirects also stay on web addresses. The destructor tells the main frame which page type
 * closed.
 */
#include "IECtrlFram.h"

#include "Messages.h"
#include "ShellOpen.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// A page that goes nowhere but http(s), opens no window and refuses every
// request for a permission or for more of the machine.
class LockedDownPage final : public QWebEnginePage {
public:
    explicit LockedDownPage(QObject* parent) : QWebEnginePage(parent)
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // Every permission feature the page asks for is answered at once with a denial.
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType /*type*/, bool /*isMainFrame*/) override
    {
        return IsWebAddress(url);
    }
    // Returning null drops every request for a new window or tab.
    QWebEnginePage* createWindow(WebWindowType /*type*/) override { return nullptr; }
};

} // namespace

CIECtrlFram::CIECtrlFram(HWND mainFrame) : CVornChildFrame(mainFrame, 0, false) {}

CIECtrlFram::~CIECtrlFram()
{
    // Posted rather than sent, so the main frame handles the close after this destructor returns;
    // the frame's own handle goes along in lParam.
    PostMessage(MainFrame(), WM_WEB_FRAME_CLOSED, WPARAM(pageType_), LPARAM(Handle()));
}

bool CIECtrlFram::Navigate(const QUrl& url)
{
    // A second Navigate is refused, so the view, its page and the widget set in the frame are made
    // only once.
    if (browser_ || !IsWebAddress(url))
        return false;
    browser_ = new QWebEngineView(this);
    // The page is parented to the view, so Qt deletes it with the view.
    browser_->setPage(new LockedDownPage(browser_));
    setWidget(browser_);
    browser_->load(url);
    return true;
}

bool CIECtrlFram::LoadAnew(const QUrl& url)
{
    if (!browser_ || !IsWebAddress(url))
        return false;
    browser_->load(url);
    return true;
}
