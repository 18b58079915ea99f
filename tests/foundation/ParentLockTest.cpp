// Writes under a project, a category or a keyword against a delete of that
// record on another connection: either the delete waits for the write and
// removes what it added, or the write waits for the delete and is refused.
// Either way no row is left whose parent is gone.
#include "DBConnection.h"
#include "DBSession.h"
#include "DataRecords.h"
#include "LineChange.h"
#include "MySql.h"
#include "StackDataTest.h"
#include "StepBounds.h"
#include "URLArray.h"

#include <chrono>
#include <functional>
#include <future>

namespace {

// A list write that adds `line` to what the dialog showed, an empty list.
LineChange Added(const std::string& line)
{
    return LineChange({}, {line});
}

// Project 1 with its root category 1, 牙齿矫正 (2) below it and 成人矫正
// (3) below that; keyword 1 in 牙齿矫正 and keyword 2 in 成人矫正, each with
// a result URL.
class ParentLock : public StackDataTest {
protected:
    void SetUp() override
    {
        StackDataTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            Fill();
    }
    void Fill()
    {
        for (const char* table : {"urls", "word", "category", "project"})
            db->Exec(std::string("delete from ") + table);
        db->Exec("insert into project(projectid, projectname, groupurl) values(1, '瑞禾口腔', 'a.example')");
        db->Exec("insert into category(categoryid, projectid, categoryname, parentid) values"
                 "(1, 1, '瑞禾口腔', 0), (2, 1, '牙齿矫正', 1), (3, 1, '成人矫正', 2)");
        db->Exec("insert into word(wordid, categoryid, wordname) values(1, 2, '牙齿矫正'), (2, 3, '成人矫正')");
        db->Exec("insert into urls(wordid, domain) values(1, 'a.example'), (2, 'b.example')");
    }

    // Waits until a statement beginning with `start` runs on another
    // connection for `work`: it waits for a lock. False once the work has
    // ended without being seen there (it did not wait), or after a database
    // step's bound.
    template <class Result>
    bool WaitUntilRunning(const std::string& start, const std::future<Result>& work)
    {
        const auto giveUp = std::chrono::steady_clock::now() + step_bounds::kDatabaseStep;
        while (db->Running(start) == 0) {
            if (work.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready ||
                std::chrono::steady_clock::now() > giveUp)
                return db->Running(start) > 0;
        }
        return true;
    }
};

struct QueuedWrite {
    const char* name;
    bool underProject;  // held behind the project's delete, else 牙齿矫正's
    std::function<void()> write;
    const char* waitsIn;  // the statement of the write that waits for the delete
    const wchar_t* refusal;
};

constexpr char kLocksCategory[] = "select categoryid from category where categoryid=3";
constexpr char kLocksProject[] = "select projectid from project where projectid=1";
// A result's store is one compound statement; the server shows the part
// that runs.
constexpr char kStoresResult[] = "select count(*) into parent_found from word where wordid=2";

// The delete has locked every row it removes and waits on the table of
// result URLs; the write comes meanwhile, waits in turn, and is refused
// once the delete is through.
TEST_F(ParentLock, AWriteQueuedBehindTheDeleteOfItsParentIsRefused)
{
    CURLArray* urls = new CURLArray(9);
    urls->AddRow({"2", "0", "1", "u", "r", "c.example", "0", "", ""});
    const QueuedWrite writes[] = {
        {"changeCategoryKeywords", false, [] {
             std::vector<std::string> overridden;
             CDBConnection().changeCategoryKeywords(3, Added("a"), overridden);
         },
         kLocksCategory, L"分类已被删除"},
        {"insertKeywords", false, [] { CDBConnection().insertKeywords(3, {"a"}); }, kLocksCategory, L"分类已被删除"},
        {"deleteCategoryKeywords", false, [] { CDBConnection().deleteCategoryKeywords(3); }, kLocksCategory,
         L"分类已被删除"},
        {"insertCategory", false, [] { CDBSession().insertCategory(1, "x", 3); }, kLocksCategory, L"分类已被删除"},
        {"renameCategory", false, [] { CDBSession().renameCategory(1, 3, "x"); }, kLocksCategory, L"分类已被删除"},
        {"changeCategoryFingerprints", false, [] {
             StoredList stored;
             CDBSession().changeCategoryFingerprints(3, Added("1"), stored);
         },
         kLocksCategory, L"分类已被删除"},
        {"storeKeywordResult", false, [&] { CDBConnection().storeKeywordResult(2, {"f", "", "1", "", ""}, urls); },
         kStoresResult, L"关键词已被删除"},
        {"saveKeywordUrls", false, [&] { CDBConnection().saveKeywordUrls(2, urls); }, kStoresResult,
         L"关键词已被删除"},
        {"insertCategory at the top", true, [] { CDBSession().insertCategory(1, "x", 0); }, kLocksProject,
         L"项目已被删除"},
        {"changeGroupUrl", true, [] {
             StoredList stored;
             CDBConnection().changeGroupUrl(1, Added("b.example"), stored);
         }, kLocksProject,
         L"项目已被删除"},
        {"updateProject", true, [] { CDBConnection().updateProject(1, "x", "", "", "", ""); }, kLocksProject,
         L"项目已被删除"},
    };
    for (const QueuedWrite& queued : writes) {
        SCOPED_TRACE(queued.name);
        Fill();
        db->Exec("lock tables urls write");
        auto removal = std::async(std::launch::async, [&] {
            return queued.underProject ? CDBConnection().deleteProject(1) : CDBSession().deleteCategory(1, 2);
        });
        ASSERT_TRUE(WaitUntilRunning("delete from urls", removal));
        auto write = std::async(std::launch::async, queued.write);
        EXPECT_TRUE(WaitUntilRunning(queued.waitsIn, write)) << "the write does not wait for the delete";
        db->Exec("unlock tables");
        EXPECT_TRUE(removal.get());
        try {
            write.get();
            ADD_FAILURE() << "the write was not refused";
        } catch (const CMySQLError& e) {
            EXPECT_EQ(e.code, kRecordGoneError) << e.message;
            EXPECT_EQ(e.message, Gbk(queued.refusal));
        }
        EXPECT_EQ(db->Orphans(), 0);
    }
    urls->Release();
}

// The other order: the write holds its parent, and the delete waits for it
// and then removes what it added.
TEST_F(ParentLock, ADeleteWaitsForAWriteUnderItsBranchAndRemovesWhatItAdded)
{
    db->Exec("lock tables word write");
    auto import = std::async(std::launch::async, [] {
        std::vector<std::string> overridden;
        return CDBConnection().changeCategoryKeywords(3, Added("新词"), overridden);
    });
    ASSERT_TRUE(WaitUntilRunning("select wordid, wordname from word", import));
    auto removal = std::async(std::launch::async, [] { return CDBSession().deleteCategory(1, 2); });
    EXPECT_TRUE(WaitUntilRunning("select categoryid from category where projectid=1 and parentid=2", removal))
        << "the delete does not wait for the write";
    db->Exec("unlock tables");
    EXPECT_TRUE(import.get());
    EXPECT_TRUE(removal.get());
    EXPECT_EQ(db->One("select group_concat(categoryid) from category"), "1");
    EXPECT_EQ(db->One("select count(*) from word"), "0");
    EXPECT_EQ(db->Orphans(), 0);
}

} // namespace
