// The maker's pages from the main frame's commands, offscreen, over a
// loopback HTTP server. The administration pages are on port 8080 of the
// site's host, a port no test may hold: the server is the browser's proxy
// instead, so it sees each page's full address.
#include "IECtrlFram.h"
#include "MainFrm.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "OutputWnd.h"
#include "RawHttpServer.h"
#include "Session.h"
#include "ShellOpen.h"
#include "VornApp.h"
#include "WebPages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QNetworkProxy>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kLimitMs = 60000;  // only catches a hang
constexpr char kSite[] = "http://www.maker.example";
constexpr char kCustomerCentre[] = "http://www.maker.example:8080/VornAdmin/customerInfo/1001";
constexpr char kOtherCentre[] = "http://www.maker.example:8080/VornAdmin/customerInfo/1002";
constexpr char kConsultingPage[] = "http://www.maker.example:8080/VornAdmin/salesteam";

std::string TitledPage(const std::string& title)
{
    return OkAnswer("<!doctype html><title>" + title + "</title>", "Content-Type: text/html\r\n");
}

class WebPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", server.Port()));
        server.Serve(kCustomerCentre, TitledPage("centre"));
        server.Serve(kOtherCentre, TitledPage("other centre"));
        server.Serve(kConsultingPage, TitledPage("consulting"));
        setenv("VORN_SITE_URL", kSite, 1);
        SetSessionGroupId(L"1001");
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
        SendMessage(frame->Handle(), WM_INIT_LAYOUT);
        frame->resize(1024, 700);
        frame->show();
    }
    void TearDown() override
    {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        unsetenv("VORN_SITE_URL");
        SetSessionGroupId(L"");
    }

    void Command(unsigned int id)
    {
        QAction* action = frame->Ribbon()->Action(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::sendPostedEvents();
    }
    std::vector<CIECtrlFram*> Pages() const
    {
        std::vector<CIECtrlFram*> pages;
        for (QMdiSubWindow* window : frame->MdiArea()->subWindowList())
            if (auto* page = dynamic_cast<CIECtrlFram*>(window))
                pages.push_back(page);
        return pages;
    }
    CIECtrlFram* ActivePage() const { return dynamic_cast<CIECtrlFram*>(frame->MdiArea()->activeSubWindow()); }
    static bool Shows(CIECtrlFram* page, const char* title)
    {
        return QTest::qWaitFor([&] { return page->Browser()->title() == QLatin1String(title); }, kLimitMs);
    }

    RawHttpServer server;
    CVornApp app;
    std::unique_ptr<CMainFrame> frame;
};

// Before anyone signs in, too: the help commands are always there.
TEST_F(WebPages, TheCustomerCentreOpensOnceComesToTheFrontAndOpensAnewAfterItClosed)
{
    Command(32899);
    ASSERT_EQ(Pages().size(), 1u);
    QPointer<CIECtrlFram> centre = Pages()[0];
    EXPECT_EQ(centre->windowTitle(), "用户中心");
    EXPECT_EQ(centre->GetPageType(), CIECtrlFram::kCustomerCentre);
    ASSERT_TRUE(Shows(centre, "centre"));
    EXPECT_EQ(centre->Browser()->url().toString().toStdString(), kCustomerCentre);

    Command(32901);
    ASSERT_EQ(Pages().size(), 2u);
    EXPECT_EQ(ActivePage()->GetPageType(), CIECtrlFram::kConsultingPage);
    Command(32899);
    EXPECT_EQ(Pages().size(), 2u);
    EXPECT_EQ(ActivePage(), centre.data());
    EXPECT_EQ(server.Hits(kCustomerCentre), 1) << "brought to the front, not loaded again";

    centre->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre.isNull(); }, kLimitMs));
    QCoreApplication::sendPostedEvents();  // its closed message
    Command(32899);
    ASSERT_EQ(Pages().size(), 2u);
    EXPECT_EQ(ActivePage()->GetPageType(), CIECtrlFram::kCustomerCentre);
    ASSERT_TRUE(Shows(ActivePage(), "centre"));
    EXPECT_EQ(server.Hits(kCustomerCentre), 2);
}

// The customer centre is the page of the organisation signed in to: an
// open one follows a sign-in to another organisation where it is, and the
// command shows the page of now, in the same frame, loaded once.
TEST_F(WebPages, TheCustomerCentreFollowsTheOrganisationSignedIn)
{
    Command(32899);
    ASSERT_EQ(Pages().size(), 1u);
    QPointer<CIECtrlFram> centre = Pages()[0];
    ASSERT_TRUE(Shows(centre, "centre"));
    Command(32901);

    const struct {
        const char* route;
        std::function<void()> adopt;
        const wchar_t* group;
        const char* title;
    } routes[] = {
        {"a sign-in adopted", [&] { frame->Web().FollowSession(); }, L"1002", "other centre"},
        {"the command", [&] { Command(32899); }, L"1001", "centre"},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.route);
        SetSessionGroupId(route.group);
        route.adopt();
        ASSERT_TRUE(Shows(centre, route.title));
        EXPECT_EQ(Pages().size(), 2u);
    }
    EXPECT_EQ(ActivePage(), centre.data()) << "the command brings it to the front";
    EXPECT_EQ(server.Hits(kOtherCentre), 1);
    EXPECT_EQ(server.Hits(kCustomerCentre), 2);

    // The same organisation again: the page is left as the user has it.
    frame->Web().FollowSession();
    Command(32899);
    QTest::qWait(50);
    EXPECT_EQ(server.Hits(kCustomerCentre), 2);
    EXPECT_EQ(server.Hits(kConsultingPage), 1) << "the consulting page has one address";
}

// The fingerprint dialog's sales link and both ribbon controls lead to one
// consulting page, which a new session leaves open.
TEST_F(WebPages, EveryRouteToTheConsultingPageLeadsToOneFrameThatOutlivesTheSession)
{
    PostMessage(frame->Handle(), WM_OPEN_SALES_PAGE, 1);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(Pages().size(), 1u);
    QPointer<CIECtrlFram> consulting = Pages()[0];
    EXPECT_EQ(consulting->windowTitle(), "软件咨询");
    EXPECT_EQ(consulting->GetPageType(), CIECtrlFram::kConsultingPage);
    ASSERT_TRUE(Shows(consulting, "consulting"));

    Command(32899);
    Command(32903);
    EXPECT_EQ(ActivePage(), consulting.data());
    Command(32899);
    Command(32901);
    EXPECT_EQ(ActivePage(), consulting.data());

    SendMessage(frame->Handle(), WM_LOGOUT_RESET);
    QTest::qWait(50);
    EXPECT_TRUE(consulting);
    EXPECT_EQ(Pages().size(), 2u);
    EXPECT_EQ(server.Hits(kConsultingPage), 1);
}

TEST_F(WebPages, TheManualOpensInTheUsersBrowser)
{
    ShellOpenRecorder browser;
    Command(32900);
    ASSERT_EQ(browser.Opened().size(), 1u);
    EXPECT_EQ(browser.Opened()[0].toString(QUrl::FullyEncoded).toStdString(),
              "http://www.maker.example/stable/doc/Vorn%E6%93%8D%E4%BD%9C%E6%89%8B%E5%86%8C.doc");
    EXPECT_TRUE(Pages().empty());
}

// Without a usable site the pages' commands are disabled, say why, and
// open nothing by any route.
TEST_F(WebPages, WithoutASiteThePagesAreDisabledAndNoPageOpens)
{
    frame->SetSignedIn(true, false);
    for (const char* site : {static_cast<const char*>(nullptr), "", "file:///srv/site"}) {
        SCOPED_TRACE(site ? site : "(unset)");
        if (site)
            setenv("VORN_SITE_URL", site, 1);
        else
            unsetenv("VORN_SITE_URL");
        frame->UpdateCommandUI();
        ShellOpenRecorder browser;
        for (unsigned int id : {32899u, 32900u, 32901u, 32903u, 34112u}) {
            QAction* action = frame->Ribbon()->Action(id);
            EXPECT_FALSE(action->isEnabled()) << id;
            const QList<QObject*> shownBy = action->associatedObjects();
            auto* button = qobject_cast<QToolButton*>(shownBy.isEmpty() ? nullptr : shownBy.last());
            ASSERT_TRUE(button) << id;
            EXPECT_TRUE(button->toolTip().contains("VORN_SITE_URL")) << id << " " << button->toolTip().toStdString();
            frame->OnCommand(id);
        }
        PostMessage(frame->Handle(), WM_OPEN_SALES_PAGE, 1);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(Pages().empty());
        EXPECT_TRUE(browser.Opened().empty());
    }
    EXPECT_EQ(server.Hits(kCustomerCentre) + server.Hits(kConsultingPage), 0);

    setenv("VORN_SITE_URL", kSite, 1);
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->Ribbon()->Action(34112)->isEnabled());
    EXPECT_EQ(frame->Ribbon()->Action(34112)->toolTip(), "官方网站");
}

// "官方网站" opens the site's home page in the browser: its scheme, host
// and port, none of its path, credentials, query or fragment.
TEST_F(WebPages, TheHomePageOpensTheSitesBaseAddress)
{
    frame->SetSignedIn(true, false);
    const struct {
        const char* site;
        const char* home;
    } cases[] = {
        {kSite, "http://www.maker.example/"},
        {"https://user:secret@www.maker.example:8443/cn/index.html?from=vorn#top", "https://www.maker.example:8443/"},
    };
    for (const auto& c : cases) {
        setenv("VORN_SITE_URL", c.site, 1);
        ShellOpenRecorder browser;
        Command(34112);
        ASSERT_EQ(browser.Opened().size(), 1u) << c.site;
        EXPECT_EQ(browser.Opened()[0].toString(QUrl::FullyEncoded).toStdString(), c.home);
    }
    EXPECT_TRUE(Pages().empty());
}

// With no browser to start, the address goes to the log pane instead.
TEST_F(WebPages, AnAddressNoBrowserTookIsToldInTheLogPane)
{
    // Nothing the platform could start: no xdg-open nor any browser on the
    // path (the offscreen platform starts none at all).
    const QByteArray path = qgetenv("PATH");
    const QByteArray browserSetting = qgetenv("BROWSER");
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    qputenv("PATH", QFile::encodeName(empty.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    frame->SetSignedIn(true, false);
    Command(34112);
    qputenv("PATH", path);
    if (!browserSetting.isNull())
        qputenv("BROWSER", browserSetting);

    COutputWnd* pane = frame->LogPane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->GetLineCount() == 1; }, kLimitMs));
    EXPECT_EQ(pane->List()->item(0)->text(), "未找到可用的浏览器，无法打开网址：http://www.maker.example/");
}

} // namespace
