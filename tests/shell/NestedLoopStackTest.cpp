// A question box lets queued messages run while it is up, and they can
// close the monitor the question is about. The boxes' hook plays those
// messages; the answer comes after. Also run under AddressSanitizer, which
// turns a use of the freed monitor into a failure.
#include "SessionFixture.h"

#include "CategoryCommands.h"
#include "CategoryWnd.h"
#include "ChildFrame.h"
#include "MyRibbonBar.h"
#include "SkinListCtrl.h"
#include "ToolBarForCombox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPointer>

#include <ostream>

namespace {

constexpr wchar_t kDeleteKeywords[] = L"是否要删除选中关键词？";

// What happens to the monitor of 种植牙 while the question is up.
enum class Meanwhile { MonitorClosed, CategoryDeleted, ProjectSwitched };

struct Case {
    const char* name;
    unsigned int command;        // asks the question
    std::wstring question;
    Meanwhile meanwhile;
};

std::string NameOf(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }
void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

class NestedLoops : public SessionFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(SignIn("admin"));
        }
    }

    int Words(const std::string& where) { return std::stoi(db->One("select count(*) from word where " + where)); }

    // Plays `meanwhile` on the monitor and waits until it is gone.
    void Play(Meanwhile meanwhile, QPointer<CChildFrame>& monitor)
    {
        switch (meanwhile) {
        case Meanwhile::MonitorClosed:
            monitor->close();
            break;
        case Meanwhile::CategoryDeleted:
            Press(31114);  // answered Yes as well
            break;
        case Meanwhile::ProjectSwitched: {
            QComboBox* combo = frame->CategoryPane()->ProjectBar()->Combo();
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            break;
        }
        }
        EXPECT_TRUE(PumpUntil([&] { return monitor.isNull(); }));
    }
};

// The question is answered Yes after its monitor went: nothing is deleted,
// in no other monitor either, and nothing is touched.
TEST_P(NestedLoops, AMonitorGoneWhileTheQuestionIsUpIsNotActedOn)
{
    const Case& test = GetParam();
    db->Exec("update project set groupurl='' where projectid=1");  // the start check asks
    Press(34113);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsSignedIn() && Item("种植牙") != kNoTreeItem; }));
    ASSERT_TRUE(OpenMonitor("牙齿矫正"));
    QPointer<CChildFrame> monitor = OpenMonitor("种植牙");
    ASSERT_TRUE(monitor);
    monitor->List()->SelectAllRows();
    ASSERT_TRUE(PumpUntil([&] { return frame->Ribbon()->Action(31212)->isEnabled(); }));

    boxes.SetAnswer(IDYES);
    int asked = 0;
    boxes.WhileShown([&](const MessageBoxCall& call) {
        if (call.text != test.question || asked++ > 0)
            return;
        Play(test.meanwhile, monitor);
    });
    Press(test.command);
    boxes.WhileShown(nullptr);

    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(monitor.isNull());
    EXPECT_EQ(Words("categoryid=3"), 1);
    if (test.meanwhile != Meanwhile::CategoryDeleted) {
        EXPECT_EQ(Words("categoryid=2"), 3);
    }
    // The frame goes on: the other category's monitor still opens.
    EXPECT_TRUE(OpenMonitor("牙齿矫正") || test.meanwhile == Meanwhile::ProjectSwitched);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, NestedLoops,
    ::testing::Values(Case{"DeleteKeywordsMonitorClosed", 31212, kDeleteKeywords, Meanwhile::MonitorClosed},
                      Case{"DeleteKeywordsCategoryDeleted", 31212, kDeleteKeywords, Meanwhile::CategoryDeleted},
                      Case{"DeleteKeywordsProjectSwitched", 31212, kDeleteKeywords, Meanwhile::ProjectSwitched},
                      Case{"StartCheckMonitorClosed", 32111, L"请配置集团网址", Meanwhile::MonitorClosed}),
    NameOf);

} // namespace
