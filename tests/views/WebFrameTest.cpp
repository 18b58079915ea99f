// The web-page frame over a loopback HTTP server, offscreen, and the maker's
// addresses it is opened on.
#include "IECtrlFram.h"
#include "MessageSink.h"
#include "Messages.h"
#include "RawHttpServer.h"
#include "SiteAddresses.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QPointer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <memory>

namespace {

// The timeout of every wait in the WebFrame tests except the per-attempt wait inside Click.
constexpr int kLimitMs = 60000;  // only catches a hang

// Wraps the page in an OkAnswer with an HTML content type. The title goes into both <title> and a
// paragraph, and the script comes after body, so elements built into body already exist when the
// script runs.
std::string Page(const std::string& title, const std::string& script = "", const std::string& body = "")
{
    return OkAnswer("<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" +
                        body + "<p>" + title + "</p><script>" + script + "</script></body></html>",
                    "Content-Type: text/html; charset=utf-8\r\n");
}

// Takes the addresses of its schemes that are handed to the desktop, as
// the user's mail program or browser would.
class DesktopOpens : public QObject {
    Q_OBJECT
public:
    // Makes this object's Open slot the desktop handler of each scheme, so an address of those
    // schemes that is handed to the desktop lands in opened instead of starting a program.
    explicit DesktopOpens(std::vector<QString> schemes) : schemes_(std::move(schemes))
    {
        for (const QString& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // Unregisters every scheme, so later tests do not reach a destroyed handler.
    ~DesktopOpens() override
    {
        for (const QString& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Each address handed over, as its toString text, in the order received.
    std::vector<std::string> opened;

public slots:
    void Open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }

private:
    std::vector<QString> schemes_;
};

// Each test has a loopback server, a MessageSink in the main window's place, and at most one
// frame.
class WebFrame : public ::testing::Test {
protected:
    void Open(const std::string& target)
    {
        // The frame's parent handle is the sink's, which is where TellsTheMainFrameWhichPageClosed
        // reads the frame's messages.
        frame = new CIECtrlFram(main.Handle());
        frame->resize(640, 480);
        frame->show();
        // The browser view exists only after an accepted navigation, as
        // OpensNothingButHttpAndHttps also checks, so Browser is asserted only after Navigate.
        ASSERT_TRUE(frame->Navigate(QUrl(QString::fromStdString(server.Url(target)))));
        ASSERT_NE(frame->Browser(), nullptr);
    }
    bool WaitForTitle(const QString& title)
    {
        // The pages set the title from <title> or from script, so the title is the test's signal
        // for how far the page got.
        return QTest::qWaitFor([&] { return frame->Browser()->title() == title; }, kLimitMs);
    }
    // Clicks the page at `point` until its title says it took the click
    // (the page may not take input yet when it shows).
    bool Click(QPoint point, const QString& taken)
    {
        // Up to 10 clicks, each followed by a wait of up to 3000 ms, so Click gives up after about
        // 30 s.
        for (int attempt = 0; attempt < 10; ++attempt) {
            // The click goes to focusProxy, the widget of a QWebEngineView that actually receives
            // input.
            QTest::mouseClick(frame->Browser()->focusProxy(), Qt::LeftButton, {}, point);
            if (QTest::qWaitFor([&] { return frame->Browser()->title() == taken; }, 3000))
                return true;
        }
        return false;
    }
    void TearDown() override { delete frame.data(); }

    RawHttpServer server;
    MessageSink main;
    // QPointer turns null if the frame deletes itself, and deleting a null pointer in TearDown
    // does nothing.
    QPointer<CIECtrlFram> frame;
};

TEST_F(WebFrame, ShowsThePageItIsOpenedOnAndFillsTheFrame)
{
    server.Serve("/VornAdmin/salesteam", Page("consulting"));
    Open("/VornAdmin/salesteam");
    ASSERT_TRUE(WaitForTitle(QStringLiteral("consulting")));
    // One hit shows the page was fetched exactly once.
    EXPECT_EQ(server.Hits("/VornAdmin/salesteam"), 1);

    // One page per frame: a second address is refused.
    server.Serve("/other", Page("other"));
    EXPECT_FALSE(frame->Navigate(QUrl(QString::fromStdString(server.Url("/other")))));

    // The browser view must follow a resize of the frame and nearly fill it: width in (450, 500]
    // and height in (250, 300].
    const QSize before = frame->Browser()->size();
    frame->resize(500, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Browser()->size() != before; }, kLimitMs));
    EXPECT_LE(frame->Browser()->width(), 500);
    EXPECT_GT(frame->Browser()->width(), 450);
    EXPECT_LE(frame->Browser()->height(), 300);
    EXPECT_GT(frame->Browser()->height(), 250);
    // Checked last, so a late request for the refused address has had the whole resize wait to
    // arrive.
    EXPECT_EQ(server.Hits("/other"), 0);
}

TEST_F(WebFrame, OpensNothingButHttpAndHttps)
{
    // Local files, inline data, script and Qt resource addresses must all be refused before any
    // browser view is made.
    for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/x", "data:text/html,x", "javascript:1",
                                "qrc:/vorn/ribbon.xml"}) {
        // A fresh frame for each address, so each refusal is checked on a frame that has never
        // navigated.
        CIECtrlFram refusing(main.Handle());
        EXPECT_FALSE(refusing.Navigate(QUrl(QString::fromLatin1(address)))) << address;
        EXPECT_EQ(refusing.Browser(), nullptr) << address;
    }

    // Links to other schemes that the user clicks: the engine hands them to
    // the page, which refuses them, so none reaches the desktop. The page
    // tells each click it took a while after the click.
    const char* const targets[] = {"mailto:sales@maker.example", "ftp://127.0.0.1/x", "vorntest:x"};
    // Handlers cover exactly the three link schemes, so a link that reached the desktop would show
    // up in desktop.opened.
    DesktopOpens desktop({"mailto", "ftp", "vorntest"});
    std::string links;
    // Each link is a 100 px high block, so link n starts near y = 100n, plus the body margin, and
    // the click at y = 50 + 100n lands inside it. For n = 2 that is y = 250.
    for (size_t link = 0; link < std::size(targets); ++link)
        links += "<a href=\"" + std::string(targets[link]) + "\" onclick=\"took(" + std::to_string(link) +
                 ")\" style=\"display:block;height:100px\">" + targets[link] + "</a>";
    // The 300 ms delay before the title changes gives a link's navigation time to reach the
    // desktop handler before opened is checked.
    server.Serve("/links", Page("links",
                                "function took(link) {"
                                "  setTimeout(function () { document.title = 'took ' + link; }, 300); }",
                                links));
    Open("/links");
    ASSERT_TRUE(WaitForTitle(QStringLiteral("links")));
    for (int link = 0; link < int(std::size(targets)); ++link) {
        EXPECT_TRUE(Click(QPoint(100, 50 + 100 * link), QStringLiteral("took %1").arg(link))) << targets[link];
        // Checked after every click, so a failure names the link that got through.
        EXPECT_EQ(desktop.opened, std::vector<std::string>{}) << targets[link];
    }
    // The page itself never left /links.
    EXPECT_EQ(frame->Browser()->url().path(), QStringLiteral("/links"));
}

TEST_F(WebFrame, GrantsNoPermissionAndOpensNoWindow)
{
    server.Serve("/popup", Page("popup"));
    // The title records both outcomes, so a single wait covers both: window.open must return null
    // and the permission must be denied.
    server.Serve("/ask", Page("asking", "var w = window.open('/popup', '_blank');"
                                        "Notification.requestPermission().then(function (p) {"
                                        "  document.title = 'window:' + (w === null) + ' notifications:' + p; });"));
    Open("/ask");
    ASSERT_TRUE(WaitForTitle(QStringLiteral("window:true notifications:denied")));
    // The short pause gives a popup request time to reach the server before the hit count is read.
    QTest::qWait(100);
    EXPECT_EQ(server.Hits("/popup"), 0);
    EXPECT_EQ(frame->Browser()->url().path(), QStringLiteral("/ask"));
}

TEST_F(WebFrame, TellsTheMainFrameWhichPageClosed)
{
    // For each page type, the message must carry that type in wParam and the closing frame's
    // handle in lParam.
    for (auto type : {CIECtrlFram::kCustomerCentre, CIECtrlFram::kConsultingPage}) {
        auto* page = new CIECtrlFram(main.Handle());
        page->SetPageType(type);
        // The handle is read before close, because the frame does not exist afterwards.
        const auto closing = LPARAM(page->Handle());
        page->show();
        page->close();  // deletes on close
        // The record can arrive after close returns, so the test waits for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main.records.empty(); }, kLimitMs));
        EXPECT_EQ(main.records.back().id, WM_WEB_FRAME_CLOSED);
        EXPECT_EQ(main.records.back().wParam, WPARAM(type));
        EXPECT_EQ(main.records.back().lParam, closing);
        // Cleared so that the next type's wait cannot pass on this record.
        main.records.clear();
    }
}

// The maker's addresses under $VORN_SITE_URL.
class SiteAddresses : public ::testing::Test {
protected:
    // nullptr removes the variable, which covers the unset case. Anything else replaces the
    // current value.
    void Use(const char* site)
    {
        if (site)
            setenv("VORN_SITE_URL", site, 1);
        else
            unsetenv("VORN_SITE_URL");
    }
    // Unset after each test, so no site leaks into later tests in the same process.
    void TearDown() override { unsetenv("VORN_SITE_URL"); }
};

TEST_F(SiteAddresses, AdministrationPagesAreOnPort8080OfTheSitesHost)
{
    Use("https://www.maker.example/products");
    EXPECT_EQ(site::ConsultingPageUrl().toString(QUrl::FullyEncoded).toStdString(),
              "https://www.maker.example:8080/VornAdmin/salesteam");
    EXPECT_EQ(site::CustomerCentreUrl(L"1001").toString(QUrl::FullyEncoded).toStdString(),
              "https://www.maker.example:8080/VornAdmin/customerInfo/1001");
    EXPECT_EQ(site::ManualUrl().toString(QUrl::FullyEncoded).toStdString(),
              "https://www.maker.example/products/stable/doc/Vorn%E6%93%8D%E4%BD%9C%E6%89%8B%E5%86%8C.doc");
    Use("http://maker.example:81/");
    EXPECT_EQ(site::ManualUrl().toString(QUrl::FullyEncoded).toStdString(),
              "http://maker.example:81/stable/doc/Vorn%E6%93%8D%E4%BD%9C%E6%89%8B%E5%86%8C.doc");
    EXPECT_EQ(site::ConsultingPageUrl().toString(QUrl::FullyEncoded).toStdString(),
              "http://maker.example:8080/VornAdmin/salesteam");
}

TEST_F(SiteAddresses, NoPageKeepsTheSitesCredentialsQueryOrFragment)
{
    // Credentials, query and fragment are dropped from all three pages, while the path /products
    // still prefixes the manual.
    Use("https://user:pw@www.maker.example/products?token=1#top");
    for (const QUrl& page : {site::ManualUrl(), site::ConsultingPageUrl(), site::CustomerCentreUrl(L"1001")}) {
        SCOPED_TRACE(page.toString().toStdString());
        EXPECT_EQ(page.host().toStdString(), "www.maker.example");
        EXPECT_TRUE(page.userInfo().isEmpty());
        EXPECT_FALSE(page.hasQuery());
        EXPECT_FALSE(page.hasFragment());
    }
    EXPECT_EQ(site::ManualUrl().toString(QUrl::FullyEncoded).toStdString(),
              "https://www.maker.example/products/stable/doc/Vorn%E6%93%8D%E4%BD%9C%E6%89%8B%E5%86%8C.doc");
}

TEST_F(SiteAddresses, TheGroupIdIsOnePathSegment)
{
    Use("http://maker.example");
    // Each group id must be escaped into a single segment. Slashes, ?, # and % are encoded, so
    // a/../../admin can neither climb out of customerInfo nor add a query. An empty id gives the
    // bare customerInfo/ path.
    const struct {
        const wchar_t* groupId;
        const char* path;
    } cases[] = {
        {L"a/../../admin?x=1#f", "/VornAdmin/customerInfo/a%2F..%2F..%2Fadmin%3Fx%3D1%23f"},
        {L"50% 集团", "/VornAdmin/customerInfo/50%25%20%E9%9B%86%E5%9B%A2"},
        {L"", "/VornAdmin/customerInfo/"},
    };
    for (const auto& c : cases) {
        const QUrl url = site::CustomerCentreUrl(c.groupId);
        EXPECT_EQ(url.path(QUrl::FullyEncoded).toStdString(), c.path);
        EXPECT_EQ(url.host().toStdString(), "maker.example");
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
    }
    // Ids that are whole dot segments give an empty URL instead of a path.
    EXPECT_TRUE(site::CustomerCentreUrl(L"..").isEmpty());
    EXPECT_TRUE(site::CustomerCentreUrl(L".").isEmpty());
}

TEST_F(SiteAddresses, NoAddressWithoutAnHttpSite)
{
    // Unset, empty, non-HTTP schemes, a host with no scheme and an http address with no host all
    // give empty URLs for every page.
    for (const char* site : {static_cast<const char*>(nullptr), "", "file:///srv/site", "ftp://maker.example",
                             "maker.example", "http://"}) {
        Use(site);
        EXPECT_TRUE(site::ConsultingPageUrl().isEmpty()) << (site ? site : "(unset)");
        EXPECT_TRUE(site::CustomerCentreUrl(L"1").isEmpty());
        EXPECT_TRUE(site::ManualUrl().isEmpty());
    }
}

} // namespace

#include "WebFrameTest.moc"
