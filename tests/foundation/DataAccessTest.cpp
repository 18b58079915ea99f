// The parts of data access that need no server.
#include "DBConnection.h"
#include "DataAccess.h"
#include "DataRecords.h"
#include "MediaLib.h"
#include "MySql.h"

#include "CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

// A connection that only records the statements it is given: the server's
// side of a transaction the server rolled back is not needed here, only
// what the client sends in between.
class StatementLog : public IMySQL {
public:
    void Release() override {}
    bool Connect(const char*, unsigned short, const char*, const char*) override { return true; }
    void Close() override {}
    int SelectDb(const char*) override { return 1; }
    int Execute(const char* sql) override
    {
        sent.emplace_back(sql);
        return 0;
    }
    IMySqlQuery* Query(const char* sql) override
    {
        sent.emplace_back(sql);
        return nullptr;
    }
    std::string Escape(std::string_view utf8) override { return std::string(utf8); }
    bool IsOpen() override { return true; }
    bool IsMariaDb() override { return true; }
    unsigned long ServerThreadId() override { return 1; }

    std::vector<std::string> sent;
};

// A transaction that the server rolls back for a lock runs again as a
// whole, three times in all at most, and only once more after a second
// lock-wait time-out; after a time-out (which undid the statement alone) the
// client rolls back the rest first. Other failures are thrown at once.
TEST(LockFailures, ATransactionRolledBackForALockRunsAgainAFewTimes)
{
    struct Case {
        const char* name;
        std::vector<int> failures;  // the error of each attempt, until one succeeds
        std::optional<int> thrown;
        std::vector<std::string> sent;
    } cases[] = {
        {"a lock-wait time-out", {1205}, {}, {"update", "rollback", "update"}},
        {"two deadlocks", {1213, 1213}, {}, {"update", "rollback", "update", "rollback", "update"}},
        {"three deadlocks", {1213, 1205, 1213}, 1213, {"update", "rollback", "update", "rollback", "update"}},
        {"two lock-wait time-outs", {1205, 1205}, 1205, {"update", "rollback", "update"}},
        {"a time-out after a deadlock", {1213, 1205}, {}, {"update", "rollback", "update", "rollback", "update"}},
        {"a duplicate key", {1062}, 1062, {"update"}},
        {"a parent gone", {kRecordGoneError}, kRecordGoneError, {"update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatementLog db;
        std::size_t attempts = 0;
        try {
            const int result = RunAgainAfterLockFailure(db, [&] {
                db.Execute("update");
                if (attempts < c.failures.size())
                    throw CMySQLError("", c.failures[attempts++]);
                return 7;
            });
            EXPECT_FALSE(c.thrown) << "nothing thrown";
            EXPECT_EQ(result, 7);
        } catch (const CMySQLError& e) {
            EXPECT_EQ(std::optional<int>(e.code), c.thrown);
        }
        EXPECT_EQ(db.sent, c.sent);
    }
}

} // namespace
