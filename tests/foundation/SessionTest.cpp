#include "AppFolder.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <regex>

using MYSTRING_QV::CMyString;

namespace {

TEST(Session, TunnelPortMovesByEightFrom9999)
{
    EXPECT_EQ(GetTunnelPort(), 9999);
    EXPECT_EQ(NextTunnelPort(), 10007);
    EXPECT_EQ(NextTunnelPort(), 10015);
    EXPECT_EQ(NextTunnelPort(), 10023);
    EXPECT_EQ(GetTunnelPort(), 10023);
}

TEST(Session, ValuesRoundTrip)
{
    EXPECT_EQ(GetCurrentProjectId(), 1);
    SetCurrentProjectId(5);
    EXPECT_EQ(GetCurrentProjectId(), 5);

    SetDbAccount("vorn", "pa'ss", "vorn");
    CMyString user, password, database;
    GetDbAccount(&user, &password, &database);
    EXPECT_EQ(user, CMyString("vorn"));
    EXPECT_EQ(password, CMyString("pa'ss"));
    EXPECT_EQ(database, CMyString("vorn"));

    SetSessionGroupId(L"1024");
    EXPECT_EQ(GetSessionGroupId(), L"1024");
}

TEST(AppFolder, NamesTheFolderOfThisProgram)
{
    std::string folder = GetModuleDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(std::wstring(folder.begin(), folder.end() - 1), GetAppDirectory());
    EXPECT_TRUE(std::regex_match(GetLocalTimeString(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

} // namespace
