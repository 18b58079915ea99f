/*
 * Tests the process-wide session values: tunnel port stepping, and round trips of the current
 * project, database account and group id. It also tests the helpers naming the program's folder
 * and the local time. The first checks read defaults, so they hold only while nothing earlier in
 * the process changed those values.
 */
#include "AppFolder.h"
#include "CodePage.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using MYSTRING_QV::CMyString;

namespace {

TEST(Session, TunnelPortMovesByEightFrom9999)
{
    EXPECT_EQ(GetTunnelPort(), 9999);
    // Each NextTunnelPort adds 8 and returns the new port (9999, 10007, 10015, 10023), while
    // GetTunnelPort only reads it.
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

// The folder the build put this test program in.
TEST(AppFolder, NamesTheFolderOfThisProgram)
{
    // canonical resolves links, so the comparison holds even if the build path has one.
    const std::wstring built = codepage::Utf8ToWide(std::filesystem::canonical(VORN_TEST_PROGRAM_FOLDER).string());
    EXPECT_EQ(GetAppDirectory(), built);
    // The narrow form is ANSI and ends with "/".
    EXPECT_EQ(GetModuleDirectory(), codepage::WideToAnsi(built) + "/");
    EXPECT_TRUE(std::regex_match(GetLocalTimeString(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

} // namespace
