#pragma once

#include "MyString.h"

#include <mutex>
#include <vector>

class IMySQL;

// The known media platforms (table platforminfo of database medialib). The
// keyword loader names with it the media sites on which a keyword's results
// had no fingerprint.
class IFetchMediaLib {
public:
    virtual void Release() = 0;
    // Reloads the list with the session's account; a MySQL failure is thrown
    // on (the list is then empty).
    virtual bool Load() = 0;
    // The host of every platform, in the list's order.
    virtual std::vector<MYSTRING_QV::CMyString> GetHostList() = 0;
    // The name of the first platform whose host is `host`, byte for byte;
    // empty when none is.
    virtual MYSTRING_QV::CMyString GetPlatformName(const char* host) = 0;

protected:
    ~IFetchMediaLib() = default;
};

// The program's one media-platform library, made on the first call; it
// lives until the process ends (Release does nothing).
IFetchMediaLib* CreateFetchMediaLib();

struct PlatformRecord {
    MYSTRING_QV::CMyString platform_name;
    MYSTRING_QV::CMyString platform_url;
};

class CFetchMediaLib final : public IFetchMediaLib {
public:
    CFetchMediaLib();

    void Release() override {}
    bool Load() override;
    std::vector<MYSTRING_QV::CMyString> GetHostList() override;
    MYSTRING_QV::CMyString GetPlatformName(const char* host) override;

    // "http://" or "https://" and everything from the first "/" dropped.
    static MYSTRING_QV::CMyString UrlToHost(const char* url);

private:
    std::mutex loadLock_;  // one Load at a time on the one connection
    IMySQL* mysql_;
    std::mutex listLock_;
    std::vector<PlatformRecord> platforms_;
};
