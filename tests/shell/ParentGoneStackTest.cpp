// A category or project deleted while windows and writes still refer to it:
// the delete takes the windows of its whole branch with it, and every write
// queued behind it is refused, told by the name of the record that went,
// and leaves no row behind whose parent is gone.
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "CategoryEditDlg.h"
#include "ChildFrame.h"
#include "DBConnection.h"
#include "FingerPrtManager.h"
#include "GroupUrlEditDlg.h"
#include "Messages.h"
#include "MyRibbonBar.h"
#include "ScriptedMonitors.h"
#include "StepBounds.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <future>
#include <memory>

namespace {

constexpr int kPatience = step_bounds::kDatabaseStep.count();

// Signed in as the administrator; monitors run a scripted keyword engine.
class ParentGone : public ScriptedSession {
protected:
    void SetUp() override
    {
        ScriptedSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SignIn("admin"));
        boxes.SetAnswer(IDYES);
    }

    CChildFrame* MonitorShowing(const QString& title) const
    {
        for (QMdiSubWindow* window : frame->MdiArea()->subWindowList())
            if (auto* monitor = dynamic_cast<CChildFrame*>(window); monitor && monitor->windowTitle() == title)
                return monitor;
        return nullptr;
    }
    // The user's answer to the import dialog: one more line.
    static void AddALine(CGroupUrlEditDlg& edit)
    {
        edit.Edit()->setPlainText(edit.Edit()->toPlainText() + QStringLiteral("新词\n"));
        edit.OkButton()->click();
    }
    static std::function<void(CCategoryEditDlg&)> Named(const QString& name)
    {
        return [name](CCategoryEditDlg& dialog) {
            dialog.findChild<QLineEdit*>()->setText(name);
            dialog.accept();
        };
    }

    // The writes, each on its category as the user issues it.
    void Import(const char* category)
    {
        Select(category);
        ModalAnswer<CGroupUrlEditDlg> dialog(AddALine);
        Press(31115);
        EXPECT_EQ(dialog.opened, 1);
    }
    void NewCategory(const char* below)
    {
        Select(below);
        ModalAnswer<CCategoryEditDlg> dialog(Named(QStringLiteral("孤儿分类")));
        Press(31111);
        EXPECT_EQ(dialog.opened, 1);
    }
    void Rename(const char* category)
    {
        Select(category);
        ModalAnswer<CCategoryEditDlg> dialog(Named(QStringLiteral("成人正畸")));
        Press(31112);
        EXPECT_EQ(dialog.opened, 1);
    }
    void ChooseFingerprints(const char* category)
    {
        Select(category);
        ModalAnswer<CFingerPrtManager> dialog(CheckOnlyFingerprint(0));
        Press(31199);
        EXPECT_EQ(dialog.opened, 1);
    }
    void Clear(const char* category)
    {
        Select(category);
        SendMessage(frame->Handle(), WM_TREE_MENU_COMMAND, 31116);
    }
    void EditGroupUrls()
    {
        ModalAnswer<CGroupUrlEditDlg> dialog(GroupUrlsSetTo(QStringLiteral("ruihe.example")));
        Press(34111);
        EXPECT_EQ(dialog.opened, 1);
    }

    // Every refusal was told: in a box and in the log pane, or, for a
    // result store, in the log pane.
    void ExpectTold(const std::vector<std::pair<std::wstring, std::wstring>>& refusals, bool boxed)
    {
        for (const auto& [what, reason] : refusals) {
            const std::wstring box = what + L"失败：\n" + reason;
            if (boxed) {
                const bool shown = PumpUntil(
                    [&] {
                        for (const MessageBoxCall& call : boxes.Calls())
                            if (call.text == box)
                                return true;
                        return false;
                    },
                    kPatience);
                EXPECT_TRUE(shown) << QString::fromStdWString(box).toStdString();
            }
            const std::wstring logged = what + L"失败------" + reason;
            EXPECT_TRUE(PumpUntil([&] { return LogPaneHas(logged); }, kPatience))
                << QString::fromStdWString(logged).toStdString();
        }
    }
};

// The repro: 成人矫正's monitor is open when its parent 牙齿矫正 goes. Its
// tab goes too, and nothing can import into it any more.
TEST_F(ParentGone, DeletingACategoryTakesTheMonitorsOfItsWholeBranch)
{
    QPointer<CChildFrame> adults = OpenMonitor("成人矫正");
    ASSERT_TRUE(adults);
    const HTREEITEM adultsItem = Item("成人矫正");
    QPointer<CChildFrame> implants = OpenMonitor("种植牙");
    ASSERT_TRUE(implants);
    Select("牙齿矫正");
    Press(31114);
    ASSERT_TRUE(PumpUntil([&] { return Item("牙齿矫正") == kNoTreeItem; }));
    EXPECT_TRUE(PumpUntil([&] { return adults.isNull(); })) << "the sub-category's monitor stays open";
    EXPECT_EQ(MonitorShowing(QStringLiteral("成人矫正")), nullptr);
    EXPECT_EQ(frame->Categories().Model().Find(adultsItem), nullptr);
    EXPECT_EQ(frame->MonitorOf(adultsItem), nullptr);
    EXPECT_NE(frame->Categories().CurrentItem(), adultsItem);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), implants.data());
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/branch-deleted.png")));

    // The user clicks the sub-category's tab, if it is still there, and imports.
    if (adults) {
        frame->MdiArea()->setActiveSubWindow(adults);
        PumpUntil([&] { return frame->Categories().CurrentItem() == adultsItem; });
        ModalAnswer<CGroupUrlEditDlg> dialog(AddALine);
        Press(31115);
        PumpUntil([&] { return !boxes.Calls().empty() && boxes.Calls().back().text != L"是否要删除所选分类？"; });
    }
    EXPECT_EQ(db->One("select count(*) from word where categoryid=4"), "0");
    EXPECT_EQ(db->Orphans(), 0);
}

// The category picked while the delete of its parent was on its way is the
// current one no more once the delete has answered.
TEST_F(ParentGone, TheCurrentCategoryBelowADeletedOneIsReset)
{
    Select("牙齿矫正");
    db->Exec("lock tables urls write");
    Press(31114);
    ASSERT_TRUE(PumpUntil([&] { return db->Running("delete from urls") == 1; }, kPatience));
    Select("成人矫正");
    const HTREEITEM adults = Item("成人矫正");
    db->Exec("unlock tables");
    ASSERT_TRUE(PumpUntil([&] { return Item("牙齿矫正") == kNoTreeItem; }, kPatience));
    EXPECT_NE(frame->Categories().CurrentItem(), adults);
    EXPECT_EQ(frame->Categories().Model().Find(adults), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return MonitorShowing(QStringLiteral("成人矫正")) == nullptr; }));
}

// The delete of 家装, the only category of 第二项目, waits on the locked
// table of result URLs while the user starts its query; the delete then
// takes the running monitor, the project's item becomes current, and there
// is no run left to stop.
TEST_F(ParentGone, DeletingTheCategoryOfARunningMonitorLeavesNothingToStop)
{
    PickProject(1);
    ASSERT_TRUE(PumpUntil([&] { return Item("家装") != kNoTreeItem; }, kPatience));
    QPointer<CChildFrame> decoration = OpenMonitor("家装");
    ASSERT_TRUE(decoration);
    db->Exec("lock tables urls write");
    Press(31114);
    ASSERT_TRUE(PumpUntil([&] { return db->Running("delete from urls") == 1; }, kPatience));
    script->Hold();
    Press(32111);
    ASSERT_TRUE(PumpUntil([&] { return script->waiting.load(); }));
    QAction* stop = frame->Ribbon()->Action(32112);
    QAction* start = frame->Ribbon()->Action(32111);
    ASSERT_TRUE(PumpUntil([&] { return stop->isEnabled(); }));
    db->Exec("unlock tables");
    ASSERT_TRUE(PumpUntil([&] { return Item("家装") == kNoTreeItem; }, kPatience));
    EXPECT_EQ(frame->MonitorOf(frame->Categories().CurrentItem()), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !stop->isEnabled() && start->isEnabled(); }))
        << "停止 enabled " << stop->isEnabled() << ", 开始查询 enabled " << start->isEnabled();
    QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/running-category-deleted.png")));
}

// The frame's delete of 牙齿矫正 waits on the locked table of result URLs
// with every row it removes locked; the user's writes on 成人矫正 below it
// queue behind it. Then a colleague's delete of the whole project waits the
// same way while this frame edits the group URLs, adds a category, and
// stores the results of a running query. Each write is refused and told.
TEST_F(ParentGone, WritesQueuedBehindTheDeleteOfTheirParentAreRefusedAndTold)
{
    ASSERT_TRUE(OpenMonitor("成人矫正"));
    Select("牙齿矫正");
    db->Exec("lock tables urls write");
    Press(31114);
    ASSERT_TRUE(PumpUntil([&] { return db->Running("delete from urls") == 1; }, kPatience));
    Import("成人矫正");
    NewCategory("成人矫正");
    Rename("成人矫正");
    ChooseFingerprints("成人矫正");
    Clear("成人矫正");
    db->Exec("unlock tables");
    const std::wstring adultsGone = L"分类“成人矫正”已被删除";
    ExpectTold({{L"导入分类“成人矫正”的关键词", adultsGone},
                {L"新建分类“孤儿分类”", adultsGone},
                {L"将分类“成人矫正”改名为“成人正畸”", adultsGone},
                {L"保存分类“成人矫正”的信息指纹", adultsGone},
                {L"清空分类“成人矫正”的关键词", adultsGone}},
               true);
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"瑞禾口腔", "  种植牙(3)"}));

    CChildFrame* implants = OpenMonitor("种植牙");
    ASSERT_TRUE(implants);
    script->Hold();
    Press(32111);
    ASSERT_TRUE(PumpUntil([&] { return script->waiting.load(); }));
    db->Exec("lock tables urls write");
    auto colleague = std::async(std::launch::async, [] { return CDBConnection().deleteProject(1); });
    ASSERT_TRUE(PumpUntil([&] { return db->Running("delete from urls") == 1; }, kPatience));
    EditGroupUrls();
    NewCategory("种植牙");
    script->Free();
    db->Exec("unlock tables");
    EXPECT_TRUE(colleague.get());
    ExpectTold({{L"保存项目“瑞禾口腔”的集团网址", L"项目“瑞禾口腔”已被删除"},
                {L"新建分类“孤儿分类”", L"分类“种植牙”已被删除"}},
               true);
    ExpectTold({{L"保存关键词结果", L"北京种植牙：关键词已被删除"}}, false);
    EXPECT_EQ(db->Orphans(), 0);
    EXPECT_EQ(db->One("select count(*) from category where projectid=1"), "0");
}

} // namespace
