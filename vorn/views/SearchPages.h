#pragma once

#include <QString>
#include <QUrl>

// The search engines' result pages that the result lists open in the
// browser. Hosts come from VORN_BAIDU_HOST and VORN_SO360_HOST, else the
// engines' own. Each text is a percent-encoded UTF-8 query value.
QUrl BaiduSearchUrl(const QString& keyword);
// Baidu's search for pages under an address ("inurl:").
QUrl BaiduUrlSearchUrl(const QString& address);
// 360 Search.
QUrl So360SearchUrl(const QString& keyword);
