/*
 * Host names come from environment variables, read afresh on each call; an unset or empty variable
 * gives the built-in name.
 */
#include "SearchHosts.h"

#include <cstdlib>

namespace {

std::string HostSetting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

} // namespace

std::string BaiduHost() { return HostSetting("VORN_BAIDU_HOST", "www.baidu.com"); }

std::string So360Host() { return HostSetting("VORN_SO360_HOST", "www.so.com"); }

MYSTRING_QV::CMyString BaiduQueryUrl(const MYSTRING_QV::CMyString& query)
{
    return "http://" + BaiduHost() + "/s?wd=" + query.ToUtf8().UrlEncode();
}
