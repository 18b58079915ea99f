#pragma once

#include <QUrl>

#include <string>

// The maker's web addresses, under $VORN_SITE_URL (the base of its site,
// http or https). Its administration pages are on the same scheme and host,
// port 8080. Each gives an empty QUrl while the setting is unset or not an
// http(s) address.
namespace site {

// The customer centre of a group: the group id is one path segment,
// percent-encoded, so no id can reach another page; none for "." and "..".
QUrl CustomerCentreUrl(const std::wstring& groupId);
QUrl ConsultingPageUrl();
// The user's manual on the site itself.
QUrl ManualUrl();
// The site's home page: its scheme, host and port, path "/".
QUrl HomePageUrl();

} // namespace site
