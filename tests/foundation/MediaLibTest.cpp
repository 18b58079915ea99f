// The media-platform library, read from the stack's medialib database.
#include "MediaLib.h"
#include "MySql.h"
#include "Session.h"
#include "StackDataTest.h"

#include <algorithm>

namespace {

using MediaLibStack = StackDataTest;

// The host list has one entry per platforminfo row. Lookups match the host exactly: upper case or
// a parent domain gives an empty name.
TEST_F(MediaLibStack, LoadsThePlatformsAndNamesTheirHostsExactly)
{
    IFetchMediaLib* media = CreateFetchMediaLib();
    ASSERT_TRUE(media->Load());
    const std::vector<MYSTRING_QV::CMyString> hosts = media->GetHostList();
    EXPECT_EQ(std::to_string(hosts.size()), db->One("select count(*) from medialib.platforminfo"));
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), MYSTRING_QV::CMyString("health.sohu.com")), hosts.end());
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), MYSTRING_QV::CMyString("bbs.tianya.cn")), hosts.end())
        << "an https URL gives its host too";
    EXPECT_EQ(std::string(media->GetPlatformName("health.sohu.com")), Gbk(L"搜狐健康"));
    EXPECT_EQ(std::string(media->GetPlatformName("HEALTH.SOHU.COM")), "");
    EXPECT_EQ(std::string(media->GetPlatformName("sohu.com")), "");
}

// After a first load succeeded, clearing the account makes the next load throw, and the hosts from
// the earlier load are gone too.
TEST_F(MediaLibStack, ALoadBeforeSignInFailsAndLeavesTheListEmpty)
{
    IFetchMediaLib* media = CreateFetchMediaLib();
    ASSERT_TRUE(media->Load());
    SetDbAccount("", "", "");
    EXPECT_THROW(media->Load(), CMySQLError);
    EXPECT_TRUE(media->GetHostList().empty());
}

} // namespace
