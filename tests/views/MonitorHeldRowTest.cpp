// A colleague holds a keyword's row while the keyword monitor writes it, on
// a MariaDB of the test's own whose lock waits last a second. Each write is
// run again in one place only: it is told after two lock waits, the server's
// count of them says so, and the results behind it are stored.
#include "CodePage.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MonitorFixture.h"
#include "MyString.h"
#include "PendingResults.h"
#include "PrivateStack.h"
#include "SkinListCtrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QItemSelectionModel>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

class MonitorHeldRow : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_STACK(shared);
        stack = std::make_unique<PrivateStack>(shared);
        fixture = std::make_unique<MonitorFixture>(stack->Env(), std::vector<std::string>{"关键词1", "关键词2", "关键词3"},
                                                   [this] { return new ScriptedWordEngine(script); });
        // Before the monitor connects: its connections take the server's value.
        fixture->db.Exec("set global innodb_lock_wait_timeout=1");
        ASSERT_TRUE(fixture->Open());
    }
    void TearDown() override { fixture.reset(); }

    // The server's count of row-lock waits; only this test uses its server.
    int LockWaits() { return std::stoi(fixture->db.Rows("show global status like 'Innodb_row_lock_waits'")[0][1]); }

    // A colleague's open transaction holds the keyword's row.
    void Hold(int wordid)
    {
        fixture->db.Exec("start transaction");
        fixture->db.Exec("select wordid from word where wordid=" + std::to_string(wordid) + " for update");
    }

    std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        for (MYSTRING_QV::CMyString line = fixture->log.Pop(); !line.empty(); line = fixture->log.Pop())
            lines.push_back(Utf8(line));
        return lines;
    }

    std::shared_ptr<ScriptedWordEngine::Script> script = std::make_shared<ScriptedWordEngine::Script>();
    std::unique_ptr<PrivateStack> stack;
    std::unique_ptr<MonitorFixture> fixture;
};

TEST_F(MonitorHeldRow, AResultStoreIsToldAfterTwoLockWaitsAndTheOthersAreStored)
{
    Hold(2);
    const int before = LockWaits();
    fixture->Start("a.example", {"1"});
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());
    EXPECT_EQ(LockWaits() - before, 2);
    int told = 0;
    for (const std::string& line : LogLines())
        told += line.rfind("保存关键词结果失败------关键词2：Lock wait timeout exceeded", 0) == 0;
    EXPECT_EQ(told, 1);
    fixture->db.Exec("rollback");
    EXPECT_EQ(fixture->db.One("select group_concat(wordid order by wordid) from word where findtime <> ''"), "1,3");
}

// While a store waits for the held row, the results behind it are on their
// way too: what an exit cut short would name as not stored, by category.
TEST_F(MonitorHeldRow, TheResultsStillToStoreAreCountedByCategory)
{
    // The store connects on first use: it waits for the row as long as the
    // colleague holds it.
    fixture->db.Exec("set global innodb_lock_wait_timeout=50");
    Hold(1);
    fixture->Start("a.example", {"1"});
    const std::string category = codepage::WideToAnsi(L"种植牙");
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<PendingResults::Count> counts = PendingResults::StillToStore();
        return counts.size() == 1 && counts[0].category == category && counts[0].results == 3;
    }));
    fixture->db.Exec("rollback");
    ASSERT_TRUE(fixture->WaitForReloadAfterRun());
    EXPECT_TRUE(PendingResults::StillToStore().empty());
    EXPECT_EQ(fixture->db.One("select group_concat(wordid order by wordid) from word where findtime <> ''"), "1,2,3");
}

TEST_F(MonitorHeldRow, ALevelChangeIsToldAfterTwoLockWaits)
{
    Hold(2);
    const int before = LockWaits();
    MessageBoxRecorder boxes;
    CSkinListCtrl* list = fixture->monitor->List();
    for (int row = 0; row < fixture->monitor->Model().Count(); ++row)
        if (fixture->monitor->Model().IdAt(row) == 2)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    PostMessage(fixture->monitor->Handle(), WM_LIST_SET_LEVEL_HIGH);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); }));
    EXPECT_NE(boxes.Calls()[0].text.find(L"Lock wait timeout exceeded"), std::wstring::npos)
        << codepage::WideToUtf8(boxes.Calls()[0].text);
    EXPECT_EQ(LockWaits() - before, 2);
    fixture->db.Exec("rollback");
    EXPECT_EQ(fixture->db.One("select wordtype from word where wordid=2"), "1");
}

} // namespace
