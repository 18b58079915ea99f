/*
 * Keeps the platform list from database medialib and derives hosts from its URLs.
 */
#include "MediaLib.h"

#include "DataAccess.h"

using MYSTRING_QV::CMyString;

IFetchMediaLib* CreateFetchMediaLib()
{
    // A function-local static, so every call returns the same object, built once.
    static CFetchMediaLib library;
    return &library;
}

CFetchMediaLib::CFetchMediaLib() : mysql_(CreateMySQL()) {}

bool CFetchMediaLib::Load()
{
    std::lock_guard load(loadLock_);
    if (!mysql_)
        return false;
    {
        // The list is emptied before the query, so a load that ends in an exception leaves it
        // empty.
        std::lock_guard list(listLock_);
        platforms_.clear();
    }
    std::vector<PlatformRecord> loaded;
    bool done = Guard(
        [&] {
            // The list is the current sign-in's, loaded again at each.
            SignInBinding signIn;
            OpenDatabase(*mysql_, signIn, "medialib");
            ForEachRow(*mysql_, CSqlText(*mysql_) << "select platform_name, platform_url from platforminfo",
                       [&](IMySqlQuery& row) { loaded.push_back({TextField(row, 0), TextField(row, 1)}); });
            mysql_->Close();
            return true;
        },
        [&] { mysql_->Close(); }, Returning(false));
    // The new rows replace the list in one step under its lock, so readers never see a partial
    // list.
    std::lock_guard list(listLock_);
    platforms_ = std::move(loaded);
    return done;
}

std::vector<CMyString> CFetchMediaLib::GetHostList()
{
    std::lock_guard list(listLock_);
    std::vector<CMyString> hosts;
    for (const PlatformRecord& platform : platforms_)
        hosts.push_back(UrlToHost(platform.platform_url.c_str()));
    return hosts;
}

CMyString CFetchMediaLib::GetPlatformName(const char* host)
{
    std::lock_guard list(listLock_);
    for (const PlatformRecord& platform : platforms_)
        if (host && UrlToHost(platform.platform_url.c_str()) == CMyString(host))
            return platform.platform_name;
    return CMyString();
}

CMyString CFetchMediaLib::UrlToHost(const char* url)
{
    if (!url)
        return CMyString();
    std::string host = url;
    for (const char* scheme : {"http://", "https://"})
        if (host.rfind(scheme, 0) == 0) {
            host.erase(0, std::char_traits<char>::length(scheme));
            break;
        }
    // With no '/', find returns npos and substr keeps the whole remaining text.
    return CMyString(host.substr(0, host.find('/')));
}
