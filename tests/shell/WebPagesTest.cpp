// The maker's pages from the main frame's commands, offscreen, over a
// loopback HTTP server. The administration pages are on port 8080 of the
// site's host, a port no test may hold: the server is the browser's proxy
// instead, so it sees each page's full address.
#include "IECtrlFram.h"
#include "MainFrm.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "RawHttpServer.h"
#include "Session.h"
#include "ShellOpen.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QNetworkProxy>
#include <QPointer>
#include <QTest>
#include <QWebEngineView>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kLimitMs = 60000;  // only catches a hang
constexpr char kSite[] = "http://www.maker.example";
constexpr char kCustomerCentre[] = "http://www.maker.example:8080/VornAdmin/customerInfo/1001";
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

TEST_F(WebPages, WithoutASiteNoPageOpens)
{
    for (const char* site : {static_cast<const char*>(nullptr), "", "file:///srv/site"}) {
        if (site)
            setenv("VORN_SITE_URL", site, 1);
        else
            unsetenv("VORN_SITE_URL");
        ShellOpenRecorder browser;
        for (unsigned int id : {32899u, 32900u, 32901u, 32903u})
            Command(id);
        PostMessage(frame->Handle(), WM_OPEN_SALES_PAGE, 1);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(Pages().empty()) << (site ? site : "(unset)");
        EXPECT_TRUE(browser.Opened().empty());
    }
    EXPECT_EQ(server.Hits(kCustomerCentre) + server.Hits(kConsultingPage), 0);
}

} // namespace
