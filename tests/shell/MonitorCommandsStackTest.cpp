// The ribbon's commands on an open keyword monitor: the real main frame and
// monitor against the real database, the monitor's engine scripted so that
// what it was handed and whether it was stopped can be read.
#include "SessionFixture.h"

#include "AccountManagerDlg.h"
#include "CategoryCommands.h"
#include "ChildFrame.h"
#include "CodePage.h"
#include "ExportedKeywords.h"
#include "FileDialog.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "ScriptedMonitors.h"
#include "SkinListCtrl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

std::string Gbk(const std::string& utf8) { return codepage::WideToAnsi(codepage::Utf8ToWide(utf8)); }
std::string Utf8(const std::string& gbk) { return codepage::WideToUtf8(codepage::AnsiToWide(gbk)); }

// Signed in as the administrator with the monitor of 种植牙 open. Five
// fingerprint names; the category's selection names 3, x, 0, 2 and 99.
class MonitorCommands : public ScriptedSession {
protected:
    void SetUp() override
    {
        ScriptedSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->Exec("insert into fingerprint (id, name) values (4, '人民路1号'), (5, '400-800-1234')");
        db->Exec("update category set arrfingerprint='3, x, 0, 2, 99' where categoryid=2");
        ASSERT_TRUE(SignIn("admin"));
        monitor = OpenMonitor("种植牙");
        ASSERT_TRUE(monitor);
        ASSERT_EQ(monitor->Model().Count(), 3);
    }

    QAction* Command(unsigned int id) const { return frame->Ribbon()->Action(id); }
    // Selects the keywords' rows as the user does, and waits until the
    // ribbon took the selection.
    void SelectIds(const std::vector<int>& ids)
    {
        CSkinListCtrl* list = monitor->List();
        list->clearSelection();
        for (int id : ids)
            list->selectionModel()->select(list->model()->index(PositionOf(id), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_TRUE(PumpUntil([&] { return Command(31211)->isEnabled() == !ids.empty(); }));
    }
    int PositionOf(int wordid) const
    {
        for (int i = 0; i < monitor->Model().Count(); ++i)
            if (monitor->Model().IdAt(i) == wordid)
                return i;
        return -1;
    }
    std::string WordIds() { return db->One("select group_concat(wordid order by wordid) from word where categoryid=2"); }

    QPointer<CChildFrame> monitor;
};

// The category's fingerprint selection, read through the frame into the
// engine: the names at positions 3 and 2, in that order; x, 0 and 99 name
// nothing.
TEST_F(MonitorCommands, TheFingerprintSelectionReachesTheEngineInItsOrder)
{
    Press(32111);
    ASSERT_TRUE(PumpUntil([&] { return script->runs.load() == 1; }));
    std::lock_guard guard(script->lock);
    EXPECT_EQ(script->fingerprints, (std::vector<std::string>{Gbk("建国路88号"), "010-65988765"}));
    EXPECT_EQ(script->domains, "ruihekq.com\nruihe-dental.cn");
}

TEST_F(MonitorCommands, SelectAllCopyAndDeleteActOnTheMonitor)
{
    CSkinListCtrl* list = monitor->List();
    SelectIds({2});
    Press(31213);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);

    SelectIds({3, 1});
    Press(31211);
    const bool firstAbove = PositionOf(1) < PositionOf(3);
    EXPECT_EQ(QApplication::clipboard()->text(),
              firstAbove ? QStringLiteral("北京种植牙\r\n半口种植牙") : QStringLiteral("半口种植牙\r\n北京种植牙"));

    // No keeps the keywords, Yes deletes the selected one.
    boxes.SetAnswer(IDNO);
    Press(31212);
    ASSERT_FALSE(boxes.Calls().empty());
    EXPECT_EQ(boxes.Calls().back().text, L"是否要删除选中关键词？");
    SelectIds({2});
    boxes.SetAnswer(IDYES);
    Press(31212);
    ASSERT_TRUE(PumpUntil([&] { return monitor->Model().Count() == 2; }));
    EXPECT_EQ(WordIds(), "1,3");
    EXPECT_FALSE(monitor->Model().Contains(2));
}

TEST_F(MonitorCommands, ExportWritesTheMonitorsRowsInDisplayOrder)
{
    PostMessage(monitor->Handle(), WM_LIST_SORT, 11);
    ASSERT_TRUE(PumpUntil([&] { return monitor->Model().SortCode() == 11; }));
    std::vector<std::string> shown;
    for (const auto& [id, name] : monitor->Model().Keywords())
        shown.push_back(Utf8(name));

    TempFolder folder;
    const std::string path = folder / "keywords";
    FileDialogRecorder dialogs(QString::fromStdString(path));
    Press(31117);
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_TRUE(dialogs.Calls()[0].defaultName.startsWith(QStringLiteral("种植牙_")));
    EXPECT_TRUE(PumpUntil([&] { return ReadExportedKeywords(path + ".xlsx") == shown; }));
}

// The engine is held before its first keyword: the stop reaches it, and once
// it is let go it finds the run stopped and fires nothing.
TEST_F(MonitorCommands, StopEndsTheRunningQuery)
{
    script->Hold();
    Press(32111);
    ASSERT_TRUE(PumpUntil([&] { return script->waiting.load(); }));
    ASSERT_TRUE(monitor->IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return Command(32112)->isEnabled(); }));
    const int stops = script->stops;
    Press(32112);
    EXPECT_FALSE(monitor->IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return script->stops.load() > stops; }));
    script->Free();
    ASSERT_TRUE(PumpUntil([&] { return script->joinedRuns.load() == 1; }));
    EXPECT_EQ(script->keywordsDone.load(), 0);
    EXPECT_TRUE(PumpUntil([&] { return Command(32111)->isEnabled() && !Command(32112)->isEnabled(); }));
}

// The running monitor closed with its X: its category stays current with
// nothing left to stop.
TEST_F(MonitorCommands, ClosingTheRunningMonitorLeavesNothingToStop)
{
    script->Hold();
    Press(32111);
    ASSERT_TRUE(PumpUntil([&] { return script->waiting.load(); }));
    ASSERT_TRUE(PumpUntil([&] { return Command(32112)->isEnabled(); }));
    const HTREEITEM implants = Item("种植牙");
    monitor->close();
    ASSERT_TRUE(PumpUntil([&] { return frame->MonitorOf(implants) == nullptr; }));
    EXPECT_EQ(frame->Categories().CurrentItem(), implants);
    EXPECT_TRUE(PumpUntil([&] { return !Command(32112)->isEnabled() && Command(32111)->isEnabled(); }))
        << "停止 enabled " << Command(32112)->isEnabled() << ", 开始查询 enabled " << Command(32111)->isEnabled();
}

// A colleague deletes the signed-in account, or takes the project out of its
// charge, while a query runs, after its first keyword was stored: the second
// keyword's store is refused and the run is stopped before the third. The
// refused keyword is named once in the log and never tried again, nothing
// more is stored, one box says what was not saved, and the sign-in is
// offered.
class RightsTakenDuringRun : public MonitorCommands, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Stored() const { return Checksums("word, urls"); }
};

TEST_P(RightsTakenDuringRun, StopsTheRunAndStoresNothingMore)
{
    script->holdAfter = 1;
    Press(32111);
    ASSERT_TRUE(PumpUntil([&] {
        return script->waiting.load() && db->One("select count(*) from word where findtime <> ''") == "1";
    }));
    const std::string stored = Stored();
    db->Exec(GetParam());
    const int stops = script->stops;
    // Held again once the second keyword is done, until the stop has come.
    script->holdAfter = 2;
    script->Free();
    ASSERT_TRUE(PumpUntil([&] { return script->stops.load() > stops && script->waiting.load(); }))
        << "the run is stopped";
    script->Free();

    ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty() && !monitor->IsRunning(); }));
    EXPECT_EQ(boxes.Calls()[0].text,
              L"您的账户已被删除或已不再是管理员，无法保存“分类“种植牙”的关键词结果”，请重新登录。");
    EXPECT_TRUE(PumpUntil([&] { return frame->SignInDialog()->isVisible(); })) << "the sign-in is offered";
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(script->keywordsDone.load(), 2);
    EXPECT_EQ(Stored(), stored);
    int refused = 0;
    for (const char* keyword : {"北京种植牙", "种植牙价格", "半口种植牙"})
        refused +=
            LogCount(std::string("保存关键词结果失败------") + keyword + "：账户“admin”已被删除，或已没有这项操作的权限");
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(LogCount("任务已停止：已查询 1 个，未能保存 1 个，未查询 1 个"), 1);
}

INSTANTIATE_TEST_SUITE_P(ByAColleague, RightsTakenDuringRun,
                         ::testing::Values("delete from user where userid='admin'",
                                           "update user set isadmin=0, projectincharge='2' where userid='admin'"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                             return test.index == 0 ? "AccountDeleted" : "ProjectTaken";
                         });

// 开始查询 with the category's monitor closed opens it and starts its query
// once its keywords are in; the engine gets every keyword.
TEST_F(MonitorCommands, StartWithTheMonitorClosedOpensItAndStarts)
{
    const HTREEITEM implants = Item("种植牙");
    monitor->close();
    ASSERT_TRUE(PumpUntil([&] { return frame->MonitorOf(implants) == nullptr; }));
    ASSERT_EQ(frame->Categories().CurrentItem(), implants);
    ASSERT_TRUE(Command(32111)->isEnabled());
    Press(32111);
    ASSERT_TRUE(PumpUntil([&] { return script->runs.load() == 1; }));
    auto* reopened = dynamic_cast<CChildFrame*>(frame->MonitorOf(implants));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), reopened);
    ASSERT_TRUE(PumpUntil([&] { return script->keywordsDone.load() == 3 && !reopened->IsRunning(); }));
    EXPECT_TRUE(boxes.Calls().empty());
    std::lock_guard guard(script->lock);
    EXPECT_EQ(script->fingerprints, (std::vector<std::string>{Gbk("建国路88号"), "010-65988765"}));
}

// Without a category chosen (right after sign-in, or the project's top item)
// 开始查询 says so, as 删除分类 does, and opens nothing.
TEST_F(ScriptedSession, StartWithoutACategoryAsksForOne)
{
    ASSERT_TRUE(SignIn("admin"));
    for (const char* chosen : {"", "瑞禾口腔"}) {
        SCOPED_TRACE(chosen);
        if (*chosen)
            Select(chosen);
        const size_t before = boxes.Calls().size();
        Press(32111);
        ASSERT_EQ(boxes.Calls().size(), before + 1);
        EXPECT_EQ(boxes.Calls().back().text, L"请选择分类！");
        EXPECT_EQ(boxes.Calls().back().caption, L"Vorn");
        EXPECT_TRUE(frame->Categories().Monitors().empty());
        EXPECT_EQ(script->runs.load(), 0);
    }
}

} // namespace
