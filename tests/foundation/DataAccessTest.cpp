// The parts of data access that need no server.
#include "DBConnection.h"
#include "DataRecords.h"
#include "MediaLib.h"

#include "CodePage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DataRecords, FieldsAreCutToTheirWidthWithoutSplittingACharacter)
{
    const std::string zhong = codepage::WideToAnsi(L"中");
    struct Case {
        std::string text;
        std::string stored;
    } cases[] = {
        {"abcd", "abcd"},
        {"abcdef", "abcde"},
        {"abcd" + zhong, "abcd"},           // the character would need bytes 5 and 6
        {"abc" + zhong + "x", "abc" + zhong},
        {zhong + zhong + zhong, zhong + zhong},
        {"", ""},
    };
    for (const Case& c : cases) {
        char field[6];
        std::memset(field, 'X', sizeof field);
        CopyToField(field, c.text);
        EXPECT_EQ(std::string(field), c.stored) << c.text;
    }
}

TEST(DataRecords, SubDepartmentsComeDepthFirstInTheirOrderEachOnce)
{
    std::vector<int> ids;
    CDBConnection::collectSubDepartmentIds({{1, 0}, {2, 1}, {3, 1}, {4, 2}}, 1, ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 3}));
    ids.clear();
    CDBConnection::collectSubDepartmentIds({{1, 2}, {2, 1}, {3, 2}}, 1, ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

TEST(MediaLib, UrlToHostDropsTheSchemeAndThePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://site1/x/y", "site1"},
        {"https://bbs.tianya.cn/list.jsp", "bbs.tianya.cn"},
        {"site1/x", "site1"},
        {"site1", "site1"},
        {"ftp://site1/x", "ftp:"},
        {"", ""},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(std::string(CFetchMediaLib::UrlToHost(url)), host) << url;
    EXPECT_EQ(std::string(CFetchMediaLib::UrlToHost(nullptr)), "");
}

} // namespace
