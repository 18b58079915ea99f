// Writes under a project, a category, a keyword or a department against a
// delete of that record on another connection: either the delete waits for
// the write and removes what it added (or, for a department, keeps it for
// the user it got), or the write waits for the delete and is refused.
// Either way no row is left whose parent is gone.
#include "DBConnection.h"
#include "DBSession.h"
#include "DataRecords.h"
#include "LineChange.h"
#include "MySql.h"
#include "StackDataTest.h"
#include "URLArray.h"

#include <cstring>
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
// a result URL. Departments 总经办 (1), 网络推广部 (2) below it and 竞价组
// (3) below that; the user zhangli in 总经办.
class ParentLock : public StackDataTest {
protected:
    void Fill() override
    {
        for (const char* table : {"urls", "word", "category", "project", "user", "department"})
            db->Exec(std::string("delete from ") + table);
        db->Exec("insert into project(projectid, projectname, groupurl) values(1, '瑞禾口腔', 'a.example')");
        db->Exec("insert into category(categoryid, projectid, categoryname, parentid) values"
                 "(1, 1, '瑞禾口腔', 0), (2, 1, '牙齿矫正', 1), (3, 1, '成人矫正', 2)");
        db->Exec("insert into word(wordid, categoryid, wordname) values(1, 2, '牙齿矫正'), (2, 3, '成人矫正')");
        db->Exec("insert into urls(wordid, domain) values(1, 'a.example'), (2, 'b.example')");
        db->Exec("insert into department(ID, departmentname, parentid) values"
                 "(1, '总经办', 0), (2, '网络推广部', 1), (3, '竞价组', 2)");
        db->Exec("insert into user(userid, pwd, departmentid, isadmin) values('zhangli', 'pw', 1, 1)");
    }
};

// The record whose delete a write queues behind: project 1, category 2
// (牙齿矫正, with 成人矫正 below it) or department 2 (网络推广部, with 竞价组
// below it).
enum class Parent { kProject, kCategory, kDepartment };

struct QueuedWrite {
    const char* name;
    Parent under;
    std::function<void()> write;
    const char* waitsIn;  // the statement of the write that waits for the delete
    const wchar_t* refusal;
};

constexpr char kLocksCategory[] = "select categoryid from category where categoryid=3";
constexpr char kLocksProject[] = "select projectid from project where projectid=1";
constexpr char kLocksDepartment[] = "select ID from department where ID=3";
// A result's store is one compound statement; the server shows the part
// that runs.
constexpr char kStoresResult[] = "select count(*) into parent_found from word where wordid=2";

// A user of department 3 (竞价组), new or moved there.
UserRecord UserOfDepartment3(const char* userid)
{
    UserRecord user{};
    std::strncpy(user.userid, userid, sizeof user.userid - 1);
    std::strncpy(user.pwd, "pw", sizeof user.pwd - 1);
    user.departmentid = 3;
    return user;
}

// The delete, held after it has locked every row it removes: the delete of
// a project or category waits on the table of result URLs, a department's on
// the table of users, whose rows it counts.
struct HeldDelete {
    const char* lock;
    std::function<bool()> remove;
    const char* waitsIn;
};

HeldDelete DeleteOf(Parent parent)
{
    switch (parent) {
    case Parent::kProject:
        return {"lock tables urls write", [] { return CDBConnection().deleteProject(1); }, "delete from urls"};
    case Parent::kCategory:
        return {"lock tables urls write", [] { return CDBSession().deleteCategory(1, 2); }, "delete from urls"};
    case Parent::kDepartment:
        break;
    }
    return {"lock tables user write", [] { return CDBSession().deleteDepartment(2); }, "select count(*) from user"};
}

// The delete has locked every row it removes and waits on a locked table;
// the write comes meanwhile, waits in turn, and is refused once the delete
// is through.
TEST_F(ParentLock, AWriteQueuedBehindTheDeleteOfItsParentIsRefused)
{
    CURLArray* urls = new CURLArray(9);
    urls->AddRow({"2", "0", "1", "u", "r", "c.example", "0", "", ""});
    const QueuedWrite writes[] = {
        {"changeCategoryKeywords", Parent::kCategory, [] {
             StoredList overridden;
             CDBConnection().changeCategoryKeywords(3, Added("a"), overridden);
         },
         kLocksCategory, L"分类已被删除"},
        {"insertKeywords", Parent::kCategory, [] { CDBConnection().insertKeywords(3, {"a"}); }, kLocksCategory,
         L"分类已被删除"},
        {"deleteCategoryKeywords", Parent::kCategory, [] { CDBConnection().deleteCategoryKeywords(3); },
         kLocksCategory, L"分类已被删除"},
        {"insertCategory", Parent::kCategory, [] { CDBSession().insertCategory(1, "x", 3); }, kLocksCategory,
         L"分类已被删除"},
        {"renameCategory", Parent::kCategory, [] { CDBSession().renameCategory(1, 3, "x"); }, kLocksCategory,
         L"分类已被删除"},
        {"changeCategoryFingerprints", Parent::kCategory, [] {
             StoredList stored;
             CDBSession().changeCategoryFingerprints(3, Added("1"), stored);
         },
         kLocksCategory, L"分类已被删除"},
        {"storeKeywordResult", Parent::kCategory,
         [&] { CDBConnection().storeKeywordResult(2, {"f", "", "1", "", ""}, urls); }, kStoresResult,
         L"关键词已被删除"},
        {"saveKeywordUrls", Parent::kCategory, [&] { CDBConnection().saveKeywordUrls(2, urls); }, kStoresResult,
         L"关键词已被删除"},
        {"insertCategory at the top", Parent::kProject, [] { CDBSession().insertCategory(1, "x", 0); },
         kLocksProject, L"项目已被删除"},
        {"changeGroupUrl", Parent::kProject, [] {
             StoredList stored;
             CDBConnection().changeGroupUrl(1, Added("b.example"), stored);
         },
         kLocksProject, L"项目已被删除"},
        {"updateProject", Parent::kProject, [] { CDBConnection().updateProject(1, "x", "", "", "", ""); },
         kLocksProject, L"项目已被删除"},
        {"insertDepartment", Parent::kDepartment, [] { CDBSession().insertDepartment("x", 3); }, kLocksDepartment,
         L"部门已被删除"},
        {"renameDepartment", Parent::kDepartment, [] { CDBSession().renameDepartment(3, "x"); }, kLocksDepartment,
         L"部门已被删除"},
        {"insertUser", Parent::kDepartment, [] { CDBConnection().insertUser(UserOfDepartment3("orphan1")); },
         kLocksDepartment, L"部门已被删除"},
        {"updateUser moving a user", Parent::kDepartment,
         [] {
             UserRecord moved = UserOfDepartment3("zhangli");
             moved.isadmin = 1;
             UserRecord shown = moved;
             shown.departmentid = 1;
             CDBConnection().updateUser(shown, moved);
         },
         kLocksDepartment, L"部门已被删除"},
    };
    for (const QueuedWrite& queued : writes) {
        SCOPED_TRACE(queued.name);
        Fill();
        const HeldDelete held = DeleteOf(queued.under);
        db->Exec(held.lock);
        auto removal = std::async(std::launch::async, held.remove);
        ASSERT_TRUE(WaitUntilRunning(held.waitsIn, removal));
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
    EXPECT_EQ(db->One("select departmentid from user where userid='zhangli'"), "1");
    urls->Release();
}

// The other order: the write holds its parent, and the delete waits for it
// and then removes what it added.
TEST_F(ParentLock, ADeleteWaitsForAWriteUnderItsBranchAndRemovesWhatItAdded)
{
    db->Exec("lock tables word write");
    auto import = std::async(std::launch::async, [] {
        StoredList overridden;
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

// A colleague's program stores a user in 竞价组 without locking it, and has
// not committed yet when the administrator deletes 网络推广部 above it: the
// delete waits for that user, then finds it and deletes nothing.
TEST_F(ParentLock, ADepartmentDeleteWaitsForAUserStoredBelowItMeanwhile)
{
    db->Exec("start transaction");
    db->Exec("insert into user(userid, pwd, departmentid) values('orphan1', 'pw', 3)");
    auto removal = std::async(std::launch::async, [] { return CDBSession().deleteDepartment(2); });
    EXPECT_TRUE(WaitUntilRunning("select count(*) from user")) << "the delete does not wait for the user";
    db->Exec("commit");
    EXPECT_FALSE(removal.get());
    EXPECT_EQ(db->One("select group_concat(ID order by ID) from department"), "1,2,3");
    EXPECT_EQ(db->Orphans(), 0);
}

} // namespace
