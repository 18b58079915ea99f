#include "SiteAddresses.h"

#include "ShellOpen.h"

namespace site {

namespace {

constexpr int kAdministrationPort = 8080;

// The site's scheme, host, port and path: its user, password, query and
// fragment never reach a page address, nor the browser.
QUrl SiteBase()
{
    QUrl base(qEnvironmentVariable("VORN_SITE_URL"), QUrl::StrictMode);
    if (!IsWebAddress(base) || base.host().isEmpty())
        return {};
    base.setUserInfo(QString());
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

// `path` is already percent-encoded.
QUrl AdministrationPage(const QString& path)
{
    QUrl page = SiteBase();
    if (page.isEmpty())
        return page;
    page.setPort(kAdministrationPort);
    page.setPath(path, QUrl::StrictMode);
    return page;
}

} // namespace

// Browsers read "." and ".." as steps up the path, also percent-encoded:
// such an id would lead to another page, so it leads nowhere.
QUrl CustomerCentreUrl(const std::wstring& groupId)
{
    if (groupId == L"." || groupId == L"..")
        return {};
    const QByteArray segment = QUrl::toPercentEncoding(QString::fromStdWString(groupId));
    return AdministrationPage(QStringLiteral("/VornAdmin/customerInfo/") + QString::fromLatin1(segment));
}

QUrl ConsultingPageUrl()
{
    return AdministrationPage(QStringLiteral("/VornAdmin/salesteam"));
}

QUrl ManualUrl()
{
    QUrl manual = SiteBase();
    if (manual.isEmpty())
        return manual;
    QString path = manual.path(QUrl::FullyEncoded);
    if (path.endsWith(u'/'))
        path.chop(1);
    manual.setPath(path + QStringLiteral("/stable/doc/Vorn%E6%93%8D%E4%BD%9C%E6%89%8B%E5%86%8C.doc"),
                   QUrl::StrictMode);
    return manual;
}

QUrl HomePageUrl()
{
    QUrl home = SiteBase();
    if (!home.isEmpty())
        home.setPath(QStringLiteral("/"));
    return home;
}

} // namespace site
