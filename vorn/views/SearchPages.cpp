/*
 * Builds https addresses with path /s on a host from an environment variable or its default. The
 * text is percent-encoded by hand and set as a strict query, so its characters reach the engine as
 * data, not as query syntax.
 */
#include "SearchPages.h"

namespace {

QString Host(const char* variable, const char* fallback)
{
    const QString host = qEnvironmentVariable(variable);
    // An unset or empty variable falls back.
    return host.isEmpty() ? QLatin1String(fallback) : host;
}

QUrl SearchPage(const QString& host)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/s"));
    return url;
}

// A query value: its UTF-8 bytes percent-encoded, so no text can change
// the address around it.
QString Encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl BaiduWordSearch(const QString& word)
{
    QUrl url = SearchPage(Host("VORN_BAIDU_HOST", "www.baidu.com"));
    url.setQuery(QStringLiteral("word=") + Encoded(word), QUrl::StrictMode);
    return url;
}

} // namespace

QUrl BaiduSearchUrl(const QString& keyword)
{
    return BaiduWordSearch(keyword);
}

QUrl BaiduUrlSearchUrl(const QString& address)
{
    // The prefix is encoded together with the address, so its colon travels as %3A.
    return BaiduWordSearch(QStringLiteral("inurl:") + address);
}

QUrl So360SearchUrl(const QString& keyword)
{
    QUrl url = SearchPage(Host("VORN_SO360_HOST", "www.so.com"));
    url.setQuery(QStringLiteral("ie=utf-8&src=360sou_home&q=") + Encoded(keyword), QUrl::StrictMode);
    return url;
}
